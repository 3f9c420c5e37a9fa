/*
 * Runs a cup's value, its look and its ways out of the stack. OnStart takes cupMoney from the look
 * at previewIndex, and the stack reads it through OnGetMoney. Exits that count as a loss call
 * ReportLoss first, because it needs the cup's index in the stack. UnstackedCollectableItem then
 * takes the cup out, and the exit decides its new parent and motion. OnUnstacked alone leaves the
 * removal to its caller, Stacker::Unstack.
 */
#include "game/runner/StackableItem.h"

#include "game/flow/CustomEvent.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/retention/UpgradeEffects.h"
#include "game/runner/Preview.h"
#include "game/runner/Stacker.h"
#include "game/runner/TrackFrame.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

#include <string>

namespace Game {

void StackableItem::Reflect(Engine::TypeBuilder<StackableItem>& t) {
    t.Field("stackableItemData", &StackableItem::stackableItemData)
        .Field("previewIndex", &StackableItem::previewIndex)
        .Field("cupPreviews", &StackableItem::cupPreviews)
        .Field("cupMoney", &StackableItem::cupMoney, Engine::NotSaved);
}

int32_t StackableItem::OnGetMoney() const {
    // Read when asked, so an upgrade bought while the level waits behind the menu counts.
    return UpgradeEffects::CupMoney(cupMoney);
}

const StackableItemData& StackableItem::Data() const {
    // One default instance serves all cups without an asset, so the returned reference outlives
    // the call.
    static const StackableItemData defaults;
    return stackableItemData ? *stackableItemData : defaults;
}

void StackableItem::OnStart() {
    // The range is tested before the element is read, and an empty entry counts as no look.
    if (previewIndex < 0 || previewIndex >= static_cast<int32_t>(cupPreviews.size()) ||
        !cupPreviews[previewIndex]) {
        Engine::Log::Error("StackableItem: '" + GetObject().Path() + "' field previewIndex " +
                           std::to_string(previewIndex) + " names no look of cupPreviews (" +
                           std::to_string(cupPreviews.size()) + "); its value stays " +
                           std::to_string(cupMoney));
        return;
    }
    cupMoney = cupPreviews[previewIndex]->currentMoney;
}

// ---------------------------------------------------------------- looks

void StackableItem::ChangeCupPreview() {
    // Only looks 0 and 1 can advance, so look 2 is the last even if the list is longer. With two
    // looks listed, the next test already stops at 1, since 1 + 1 >= 2.
    if (previewIndex > 1) return;
    if (previewIndex + 1 >= static_cast<int32_t>(cupPreviews.size())) return; // no finer look authored
    // cupMoney is not touched here; it keeps the previous look's money until RefreshMoney runs.
    ++previewIndex;
    for (auto& look : cupPreviews)
        if (look) look->GetObject().SetActive(false);
    if (Preview* shown = cupPreviews[previewIndex].Get()) shown->GetObject().SetActive(true);
}

void StackableItem::RefreshMoney() {
    // With no active look, cupMoney keeps its value.
    for (auto& look : cupPreviews)
        if (look && look->GetObject().ActiveSelf()) cupMoney = look->currentMoney;
}

// ---------------------------------------------------------------- helpers

Engine::Collider* StackableItem::GetCollider() {
    // A search that finds nothing is not remembered, so the next call searches again.
    if (!_collider) {
        Engine::SceneObject& object = GetObject();
        Engine::Collider* found = object.GetComponent<Engine::Collider>();
        if (!found) found = object.GetComponentInChildren<Engine::Collider>(true);
        _collider = found;
    }
    return _collider.Get();
}

void StackableItem::SetColliderEnabled(bool enabled) {
    if (Engine::Collider* c = GetCollider()) c->SetEnabled(enabled);
}

Stacker* StackableItem::OwnStacker() const {
    return Stacker::Live(&GetObject());
}

Engine::SceneObject* StackableItem::LevelRoot() const {
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->gameplayController) return nullptr;
    LevelController* levels = manager->gameplayController->levelController.Get();
    if (!levels || !levels->activeLevel) return nullptr;
    return &levels->activeLevel->GetObject();
}

Engine::Quat StackableItem::TrackFrame() const {
    // The heading is the stack's, not the cup's; without a stack the offsets follow the world
    // axes.
    if (Stacker* stack = OwnStacker()) return TrackYaw(stack->GetObject());
    return Engine::IdentityQuat();
}

void StackableItem::ReportLoss() {
    Stacker* stack = OwnStacker();
    // OwnStacker can return the level's stack for a loose cup too, so the index decides whether
    // the cup is really carried.
    if (stack && stack->GetStackIndex(*this) >= 0) CustomEvents::OnCupLost().Invoke(this);
}

void StackableItem::UnstackedCollectableItem() {
    Stacker* stack = OwnStacker();
    // Remove comes before the sum and the collider rule, since both read the list and must no
    // longer find this cup there.
    if (stack) stack->Remove(*this);
    SetColliderEnabled(false);
    if (stack) {
        stack->GetTotalMoney();
        stack->RefreshCollectingCollider();
    }
}

// ---------------------------------------------------------------- IStackable

void StackableItem::OnStacked() {
    // A new wave completes the punch of the last one, so the scale always returns to rest.
    _scaleTween.Kill(true);
    const StackableItemData& data = Data();
    float m = data.scaleMultiplier;
    _scaleTween = Engine::Tween::PunchScale(GetObject(), Engine::Vec3(m, m, m), data.scaleDuration, 2, 1.0f);
}

void StackableItem::OnUnstacked() {
    ReportLoss();
    // The frame is read while the cup is still on the runner.
    Engine::Quat frame = TrackFrame();
    // Off for the whole jump, so the runner cannot collect the cup in the air; the landing
    // callback turns it on again.
    SetColliderEnabled(false);
    Engine::SceneObject& object = GetObject();
    object.SetParent(LevelRoot(), true);
    const StackableItemData& data = Data();
    Engine::Vec3 p = object.Position();
    Engine::Vec3 r = Engine::Random::InsideUnitSphere();
    // With the default jumpRadius of 1.25 the cup lands 1.75 to 4.25 ahead along the track and at
    // most 1.25 to either side. The zero y brings it down at the height it left from.
    Engine::Vec3 offset = frame * Engine::Vec3(r.x * data.jumpRadius, 0.0f, r.z * data.jumpRadius + 3.0f);
    // The callback holds a Ref and tests it, because the cup may be gone when the jump ends.
    Engine::Ref<StackableItem> self(this);
    Engine::Tween::Jump(object, p + offset, data.jumpHeight, 1, data.jumpDuration).OnComplete([self] {
        // Landed: the cup can be collected (and dressed, and taken) again.
        if (self) self->SetColliderEnabled(true);
    });
}

void StackableItem::OnUnstackedWithGravity() {
    // The loss needs the cup's index, so it is reported before the removal; the heading may come
    // from a stack found among the parents, so it is read before SetParent.
    ReportLoss();
    Engine::Quat frame = TrackFrame();
    UnstackedCollectableItem();
    Engine::SceneObject& object = GetObject();
    object.SetParent(LevelRoot(), true);
    Engine::Ref<Engine::SceneObject> cup(object);
    // Ends 3 below and 2 ahead in the track's heading, after one second.
    Engine::Vec3 to = object.Position() + frame * Engine::Vec3(0.0f, -3.0f, 2.0f);
    Engine::Tween::Jump(object, to, 2.0f * Data().jumpHeight, 1, 1.0f).OnComplete([cup] {
        if (cup) cup->SetActive(false);
    });
}

void StackableItem::OnUnstackedAndDestroy() {
    ReportLoss();
    UnstackedCollectableItem();
    GetObject().SetParent(LevelRoot(), true);
    GetObject().SetActive(false);
}

void StackableItem::MoveIntoHand(Engine::SceneObject& parent) {
    // Out of the stack before the parent changes, because the stack may be found through the
    // parents.
    UnstackedCollectableItem();
    GetObject().SetParent(&parent, true);
    Engine::Tween::MoveLocal(GetObject(), Engine::Vec3(0.0f), 1.0f);
}

void StackableItem::OnUnstackedWithHand(Engine::SceneObject& parent) {
    ReportLoss();
    MoveIntoHand(parent);
}

void StackableItem::OnUnstackedWithFinishHand(Engine::SceneObject& parent) {
    // Unlike OnUnstackedWithHand, this does not raise OnCupLost.
    MoveIntoHand(parent);
}

void StackableItem::OnUnstackedWithFinishPlatform(Engine::SceneObject& parent) {
    UnstackedCollectableItem();
    GetObject().SetParent(&parent, true);
}

void StackableItem::OnUnstackedWithSellObstacle() {
    // Parent, position and active state stay as they are; only the stack and the collider change.
    UnstackedCollectableItem();
}

} // namespace Game

TR_COMPONENT(Game::StackableItem, "StackableItem")
