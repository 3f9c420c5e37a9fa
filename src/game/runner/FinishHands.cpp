/*
 * Clears hands off the road, singly or as a row, by sliding each sideways in the finish's own
 * frame.
 */
#include "game/runner/FinishHands.h"

#include "game/runner/FinishController.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"

namespace Game {

void FinishHands::Reflect(Engine::TypeBuilder<FinishHands>& t) {
    t.Field("finishHands", &FinishHands::finishHands);
}

void FinishHands::MoveHands() {
    for (const auto& hand : finishHands) {
        if (!hand) continue;
        // Switched off before the slide, so a departing hand cannot touch another cup.
        if (auto* collider = hand->GetComponent<Engine::Collider>()) collider->SetEnabled(false);
        MoveAway(*hand);
    }
}

void FinishHands::MoveAway(Engine::SceneObject& hand, float duration) {
    FinishFrame frame = FinishFrame::Of(hand);
    Engine::Vec3 local = frame.ToLocal(hand.Position());
    // Local x = 2 goes to 7, while -0.5 and exactly 0 go to -7; y and z are kept, so the slide is
    // purely sideways.
    local.x = local.x > 0 ? 7.0f : -7.0f;
    Engine::Tween::Move(hand, frame.ToWorld(local), duration);
}

} // namespace Game

TR_COMPONENT(Game::FinishHands, "FinishHands")
