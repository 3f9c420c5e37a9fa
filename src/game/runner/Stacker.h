// Stacker: the cup stack on the runner. Cups that the runner touches join it and trail ahead of
// the runner's hand, each following the one before it with a short lag; every join runs a wave
// of scale punches from the farthest cup back to the runner. The stack keeps the sum of its cups'
// money and shows it on its label ("$ " and the sum). A cutter cuts it at the cup it struck.
//
// The runner's body gathers the contacts of its collecting collider and of every stacked cup
// (they are children of the runner), so a loose cup touching any of them joins.
#pragma once

#include "game/runner/IStacker.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"
#include "platform/tween/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Collider;
class TextMesh;
} // namespace Engine

namespace Game {

class Stacker : public Engine::Component, public IStacker {
public:
    // --- set in the scene (the runner template)
    Engine::Ref<Engine::SceneObject> stackHolder;  // "StackHolder": parent of stacked cups
    Engine::Ref<Engine::SceneObject> followTarget; // "FollowTarget": the point the first cup follows
    float zOffset = 1.25f;                         // spacing along the runner's forward direction
    float yOffset = 0.5f;                          // height of the first cup above the follow target
    Engine::Ref<Engine::SceneObject> moneySticker; // the label object; the finish hides it
    Engine::Ref<Engine::TextMesh> moneyText;
    // The cup the runner starts with (one more per starting-cups upgrade, UpgradeEffects).
    Engine::AssetRef<Engine::Template> startingTemplate;
    // The runner's own collecting collider; on exactly while the stack is empty.
    Engine::Ref<Engine::Collider> playerStackableCollider;
    Engine::Ref<Engine::SceneObject> hand; // carries the stack; the finish moves it

    // --- kept at run time
    std::vector<StackableRef> stacks; // "Stacks"
    int32_t stackerTotalMoney = 0;
    int32_t inGameEarnTotalMoney = 0; // written by the finish

    // --- IStacker
    std::vector<StackableRef>& Stacks() override { return stacks; }
    void SetStacks(std::vector<StackableRef> value) override { stacks = std::move(value); }
    Engine::SceneObject* StackHolder() const override { return stackHolder.Get(); }
    void SetStackHolder(Engine::SceneObject* holder) override { stackHolder = holder; }
    Engine::SceneObject* FollowTarget() const override { return followTarget.Get(); }
    void SetFollowTarget(Engine::SceneObject* target) override { followTarget = target; }

    // Adds a cup unless it is already in the stack.
    void Stack(IStackable& stackable) override;
    // Cuts the stack at a cup: it and every cup beyond it are knocked off.
    void Unstack(IStackable& stackable) override;
    // The follow step; runs once per frame.
    void HandleStackMovement() override;
    // Recomputes the sum and the label.
    void GetTotalMoney();
    // Index in the stack, or -1.
    int GetStackIndex(const IStackable& stackable) const;
    // Starts a scale wave over the stack as it is now.
    void HandleStackScale();
    // Takes a cup out of the stack (a cup leaving by itself); false when it was not in it.
    bool Remove(const IStackable& stackable);
    // The stack's collecting collider rule: on exactly while the stack is empty.
    void RefreshCollectingCollider();
    // Clones the starting cup into the stack until it holds `count` cups (a look at a big stack
    // for tools and tests; play never calls it).
    void FillTo(int count);

    // The level's stack (GameplayController.stacker); without one, the stack that `near` is in.
    static Stacker* Live(const Engine::SceneObject* near = nullptr);

    // What the label shows ("$ 15").
    const std::string& MoneyLabel() const { return _moneyLabel; }
    int CollectableItemLayer() const { return _collectableItemLayer; }
    // Where the first cup sits: above and behind the follow target, one spacing forward.
    Engine::Vec3 FirstCupPosition() const;
    // The pitch of the sound of a cup collected at `now` (game seconds): one step up the major
    // scale for each cup that joins within kStreakGap of the one before, up to an octave; a
    // longer pause starts the streak over.
    float JoinPitch(double now);
    static constexpr double kStreakGap = 1.2;
    // Seconds between two punches of the scale wave that runs down the stack when a cup joins:
    // a wave over n cups lasts n steps.
    static constexpr float kWaveStep = 0.05f;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Reflect(Engine::TypeBuilder<Stacker>& t);

private:
    void HandleStack(IStackable& cup);
    // Into the list and under the holder, without the wave and the sum.
    void Join(IStackable& cup);
    // Starting cups up to 1 + the starting-cups upgrade (those missing, once made).
    void AddStartingCups();
    void OnGameStarted();

    int _collectableItemLayer = -1;
    int _startingCups = 0; // starting cups made so far
    bool _playing = false; // the level has started
    std::string _moneyLabel = "$ 0";
    int _streak = 0;
    double _lastJoin = -1e9;
};

} // namespace Game
