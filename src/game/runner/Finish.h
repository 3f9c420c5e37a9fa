// Finish: one stage of the finish stretch, on an object with a trigger collider. By its kind:
//   FinishStart   — the start line: the runner speeds up to 8 and glides to the centre line, the
//                   finish camera takes over looking at the stack's hand, the money label hides.
//   FinishHand    — one hand of the row: takes the first cup that reaches it for the cup's value
//                   plus `finishHandPrice` (three coins into the level's money), then leaves.
//   FinishEnd     — the platform: every further cup goes onto the next spot for its value (one
//                   coin); the last spot takes every cup beyond the spots.
//   VerticalBoard — the board: the runner stops, its hand docks and turns, the level's total is
//                   read from the in-level counter, the hand climbs the numbered steps (step k
//                   stands for k x 5 money, clamped to the top step) over a pile of money, the
//                   total is paid as gold, and 2 real seconds after the hand arrives the level
//                   is won.
// Fixed axes of these moves are read in the finish's frame (FinishFrame).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Collider;
class Scene;
} // namespace Engine

namespace Game {

class FinishHands;
class GameplayController;
class IStackable;
class MoneyCreator;
class PlayerController;
class Stacker;

class Finish : public Engine::Component {
public:
    enum class FinishObjectType { FinishStart = 0, FinishHand = 1, FinishEnd = 2, VerticalBoard = 3 };
    TR_NESTED_ENUM(FinishObjectType, {"FinishStart", 0}, {"FinishHand", 1}, {"FinishEnd", 2},
                   {"VerticalBoard", 3})

    // Money one board step stands for.
    static constexpr int32_t MoneyPerStep = 5;
    // Bundles in the pile beyond the level's total.
    static constexpr int32_t ExtraBundles = 20;
    static constexpr float BundleSpacing = 0.18f;

    // --- set in the template
    FinishObjectType finishObjectType = FinishObjectType::FinishStart;
    // FinishEnd: the platform's spots, in filling order.
    std::vector<Engine::Ref<Engine::SceneObject>> cocktailPlatformPoints;
    // FinishHand: where the hand holds its cup; the bonus on top of the cup's value.
    Engine::Ref<Engine::SceneObject> parentPoint;
    int32_t finishHandPrice = 0;
    // FinishStart, FinishHand: the whole row of hands.
    Engine::Ref<FinishHands> finishHands;
    // VerticalBoard: where the runner's hand docks, the money pile, the steps from the bottom.
    Engine::Ref<Engine::SceneObject> boardPoint;
    Engine::Ref<MoneyCreator> moneyCreator;
    std::vector<Engine::Ref<Engine::SceneObject>> boards;
    // VerticalBoard: where the finish camera goes while the hand climbs (its follow offset, in
    // the hand's heading) and the height it aims at above the hand. The defaults put it 5 units
    // straight behind the hand; the template frames the board from the side.
    Engine::Vec3 boardCameraOffset{0.0f, 0.0f, -5.0f};
    float boardCameraAimHeight = 0.0f;

    // The board step for a level total: floor(total / 5), held within the steps there are.
    static int BoardStep(int32_t total, int stepCount);

    // --- read-outs
    // The platform spot for the next cup.
    int Index() const { return _index; }
    // VerticalBoard: the total read when the hand turned, the step it climbs to, and whether it
    // has reached the step (the success call follows 2 real seconds later).
    int32_t Total() const { return _total; }
    // What the finish-bonus upgrade added to the total.
    int32_t Bonus() const { return _bonus; }
    int Step() const { return _step; }
    bool HasReachedStep() const { return _reachedStep; }
    // VerticalBoard: the runner has reached the board and its hand docks or climbs.
    bool IsClimbing() const { return finishObjectType == FinishObjectType::VerticalBoard && _fired; }
    // Whether a board of this scene (active, not being destroyed) is climbing: read every frame
    // during the finish, so it keeps the boards that fired instead of searching the scene.
    static bool AnyClimbing(const Engine::Scene& scene);

    void OnCreate() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Reflect(Engine::TypeBuilder<Finish>& t);

private:
    // Takes the live runner, stack and controller (again if the level was built before them).
    void FindRunner();
    void DisableOwnCollider();
    void OnFinishStart();
    void OnFinishHand(IStackable* cup);
    void OnFinishEnd(IStackable& cup);
    void OnVerticalBoard();
    void OnHandTurned();
    void OnHandReachedStep();

    int _collectableItemLayer = -1;
    int _playerLayer = -1;
    int _index = 0;
    bool _fired = false;
    int32_t _total = 0;
    int32_t _bonus = 0;
    int _step = 0;
    bool _reachedStep = false;
    Engine::Ref<Stacker> _stacker;
    Engine::Ref<PlayerController> _playerController;
    Engine::Ref<GameplayController> _gameplayController;
};

} // namespace Game
