// StackableItem: one cup. It lies loose on the track until the runner touches it, joins the
// stack, is dressed by gates and leaves the stack in one of several ways (knocked off by a
// cutter, dropped, vanished, taken by a hand, sold, cashed in at the finish). Its value is the
// money of the look it shows (Preview) plus the cup-value upgrade; cups are deactivated, never
// destroyed.
#pragma once

#include "game/runner/IStackable.h"
#include "game/runner/StackableItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Collider;
}

namespace Game {

class Preview;
class Stacker;

class StackableItem : public Engine::Component, public IStackable {
public:
    // --- set in the template
    Engine::AssetRef<StackableItemData> stackableItemData;
    int32_t previewIndex = 0;                      // the look shown (0, 1 or 2)
    std::vector<Engine::Ref<Preview>> cupPreviews; // the looks, in order of refinement

    // --- kept at run time
    int32_t cupMoney = 0; // the shown look's money

    // --- IComponent
    Engine::SceneObject& Transform() const override { return GetObject(); }
    Engine::Component& AsComponent() override { return *this; }

    // --- IStackable
    void OnStacked() override;
    void OnUnstacked() override;
    void OnUnstackedWithGravity() override;
    void OnUnstackedAndDestroy() override;
    void OnUnstackedWithHand(Engine::SceneObject& parent) override;
    void OnUnstackedWithFinishHand(Engine::SceneObject& parent) override;
    void OnUnstackedWithFinishPlatform(Engine::SceneObject& parent) override;
    void OnUnstackedWithSellObstacle() override;
    // cupMoney with the cup-value upgrade added.
    int32_t OnGetMoney() const override;

    // Shows the next look (a ChangeCup gate); the third look is the last.
    void ChangeCupPreview();
    // cupMoney from the shown looks (the last active look in list order wins).
    void RefreshMoney();

    // The tuning in use: the asset, or the defaults when the template names none.
    const StackableItemData& Data() const;
    // The cup's collider (found on first use); null when it has none.
    Engine::Collider* GetCollider();
    // The running scale punch (inactive when none).
    const Engine::TweenHandle& ScaleTween() const { return _scaleTween; }

    void OnStart() override;

    static void Reflect(Engine::TypeBuilder<StackableItem>& t);

private:
    // Leaving the stack by itself: out of the stack, collider off, the stack's sum refreshed and
    // its collecting collider back on when it is empty.
    void UnstackedCollectableItem();
    // An obstacle takes this cup from the stack: CustomEvents::OnCupLost, only while it is stacked
    // (a loose cup an obstacle meets is nobody's loss).
    void ReportLoss();
    // Into a holding hand (an obstacle's or the finish's): parented, moved to its origin.
    void MoveIntoHand(Engine::SceneObject& parent);
    // The stack this cup is in, or the level's stack.
    Stacker* OwnStacker() const;
    // The root of the level being played (null outside a level).
    Engine::SceneObject* LevelRoot() const;
    // The track's heading here, for the offsets written along fixed axes.
    Engine::Quat TrackFrame() const;
    void SetColliderEnabled(bool enabled);

    Engine::Ref<Engine::Collider> _collider;
    Engine::TweenHandle _scaleTween;
};

} // namespace Game
