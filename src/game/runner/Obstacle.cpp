/*
 * Reacts to a cup that enters the obstacle's trigger and removes it in the way the obstacle's kind
 * asks for. OnTriggerEnter filters by layer, HandleObstacle plays the sound and measures the stack
 * around the call, and Handle picks the action. CupsTaken is one event shared by all obstacles, so
 * its listeners hear about every obstacle. Only cups that leave the stack while Handle runs are
 * counted.
 */
#include "game/runner/Obstacle.h"

#include "game/economy/CurrencyManager.h"
#include "game/flow/CustomEvent.h"
#include "game/runner/AutoAnimation.h"
#include "game/runner/IStackable.h"
#include "game/runner/Stacker.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"

#include <string>

namespace Game {

namespace {
constexpr float HandLeaveX = 7.0f;
constexpr float HandLeaveSeconds = 5.0f;
constexpr float SellLiftY = 0.65f;
constexpr float SellLiftSeconds = 0.05f;
constexpr float SellSlideZ = 5.0f;
constexpr float SellSlideSeconds = 2.0f;
} // namespace

void Obstacle::Reflect(Engine::TypeBuilder<Obstacle>& t) {
    t.Field("obstacleType", &Obstacle::obstacleType).Field("parentPoint", &Obstacle::parentPoint);
}

void Obstacle::OnCreate() {
    // The layer number is looked up once by name, and OnTriggerEnter compares against it.
    _collectableItemLayer = Engine::Layers::NameToLayer("CollectableItem");
}

float Obstacle::SideX() const {
    return GetObject().LocalPosition().x;
}

void Obstacle::OnTriggerEnter(Engine::Collider& other) {
    Engine::SceneObject& object = other.GetObject();
    if (object.Layer() != _collectableItemLayer) return;
    if (IStackable* cup = object.GetComponent<IStackable>()) HandleObstacle(*cup);
}

Engine::Event<Obstacle::ObstacleType, int>& Obstacle::CupsTaken() {
    static Engine::Event<ObstacleType, int> event;
    return event;
}

void Obstacle::HandleObstacle(IStackable& cup) {
    // Fetched before the cup is handled, because afterwards the cup may have left its stack.
    Stacker* stack = Stacker::Live(&cup.Transform());
    const size_t before = stack ? stack->stacks.size() : 0;
    // A sold cup is a sale, not a loss.
    AudioRequest::RequestAudio(obstacleType == ObstacleType::Sell ? AudioType::CashIn : AudioType::CupLost);
    Handle(cup);
    const size_t after = stack ? stack->stacks.size() : 0;
    // The loss is the drop in size: a stack of 10 that a cutter leaves at 6 reports 4. A loose cup
    // has no size to compare or changes none, so nothing is raised.
    if (after < before) CupsTaken().Invoke(obstacleType, static_cast<int>(before - after));
}

void Obstacle::Handle(IStackable& cup) {
    switch (obstacleType) {
    case ObstacleType::Destroyer:
        cup.OnUnstackedAndDestroy();
        break;
    case ObstacleType::Cutter:
        // A cutter does not remove the cup itself; the listeners of this event do the cutting, and
        // they must finish within the call for the cups to be counted.
        CustomEvents::OnObstacleCollision().Invoke(&cup);
        break;
    case ObstacleType::GravityDown:
        cup.OnUnstackedWithGravity();
        break;
    case ObstacleType::Hand:
        TakeWithHand(cup);
        break;
    case ObstacleType::Sell:
        Sell(cup);
        break;
    default:
        Engine::Log::Error("Obstacle: '" + GetObject().Path() + "' field obstacleType " +
                           std::to_string(static_cast<int>(obstacleType)) +
                           " is no obstacle type; the cup passes");
        break;
    }
}

void Obstacle::TakeWithHand(IStackable& cup) {
    Engine::SceneObject& self = GetObject();
    Engine::SceneObject* holder = parentPoint.Get();
    if (!holder) {
        Engine::Log::Error("Obstacle: '" + self.Path() +
                           "' field parentPoint is empty; the hand holds the cup at its origin");
        // Falling back to the obstacle itself keeps the cup attached to something that moves away
        // with the hand.
        holder = &self;
    }
    cup.OnUnstackedWithHand(*holder);
    // A hand takes one cup.
    if (Engine::Collider* own = self.GetComponent<Engine::Collider>()) own->SetEnabled(false);
    // Switched off before the tween below takes over the obstacle's x.
    if (AutoAnimation* animation = self.GetComponent<AutoAnimation>()) animation->isEnabled = false;
    // Leaves towards the side it stands on: from x 2 it goes to 7, and from x -2 or exactly 0 it
    // goes to -7.
    Engine::Tween::MoveLocalX(self, SideX() > 0 ? HandLeaveX : -HandLeaveX, HandLeaveSeconds);
}

// The order matters: the cup is parented first so that the tween targets are in the counter's
// frame, and its position and money are read before the cup is told that it has left.
void Obstacle::Sell(IStackable& cup) {
    Engine::SceneObject& self = GetObject();
    Engine::SceneObject& item = cup.Transform();
    item.SetParent(&self, true);
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, item.Position(), 1, cup.OnGetMoney());
    // The slide runs to -5 for a counter at positive x and to +5 otherwise, including at x 0.
    float slideZ = SideX() > 0 ? -SellSlideZ : SellSlideZ;
    // The callbacks hold a reference that can read empty, because the cup may be destroyed before
    // the lift or the slide ends.
    Engine::Ref<Engine::SceneObject> itemRef(item);
    Engine::Tween::MoveLocal(item, Engine::Vec3(0.0f, SellLiftY, 0.0f), SellLiftSeconds)
        .OnComplete([itemRef, slideZ] {
            // A cup that is gone ends the chain here, and the slide never starts.
            if (!itemRef) return;
            Engine::Ref<Engine::SceneObject> cupObject = itemRef;
            Engine::Tween::MoveLocalZ(*itemRef, slideZ, SellSlideSeconds).OnComplete([cupObject] {
                if (cupObject) cupObject->SetActive(false);
            });
        });
    // The cup leaves the stack at once, while the short lift runs.
    cup.OnUnstackedWithSellObstacle();
}

} // namespace Game

TR_COMPONENT(Game::Obstacle, "Obstacle")
TR_STATIC_RESET([] { Game::Obstacle::CupsTaken().Clear(); });
