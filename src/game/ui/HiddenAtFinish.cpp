/*
 * Steers a CanvasGroup's alpha towards 0 or 1: Hidden() picks the goal from the active camera,
 * OnEnable jumps to it and OnUpdate approaches it frame by frame.
 */
#include "game/ui/HiddenAtFinish.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/runner/CameraController.h"
#include "game/runner/Finish.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

namespace Game {

void HiddenAtFinish::Reflect(Engine::TypeBuilder<HiddenAtFinish>& t) {
    t.Field("fadeSeconds", &HiddenAtFinish::fadeSeconds).Field("fromClimb", &HiddenAtFinish::fromClimb);
}

// A missing manager, gameplay controller or camera controller counts as not hidden, so the overlay
// stays visible.
bool HiddenAtFinish::Hidden() const {
    GameManager* manager = GameManager::Instance();
    GameplayController* gameplay = manager ? manager->gameplayController.Get() : nullptr;
    CameraController* cameras = gameplay ? gameplay->cameraController.Get() : nullptr;
    if (!cameras || cameras->activeCameraType != CameraController::CameraType::FinishCamera) return false;
    return !fromClimb || Finish::AnyClimbing(GetScene());
}

void HiddenAtFinish::OnEnable() {
    if (auto* group = GetObject().GetComponent<Engine::UI::CanvasGroup>())
        group->SetAlpha(Hidden() ? 0.0f : 1.0f);
}

void HiddenAtFinish::OnUpdate() {
    auto* group = GetObject().GetComponent<Engine::UI::CanvasGroup>();
    if (!group) return;
    float goal = Hidden() ? 0.0f : 1.0f;
    // Unscaled time keeps the fade going when game time is slowed or stopped. A 0.03 s frame with
    // fadeSeconds 0.3 moves alpha by 0.1; zero or negative fadeSeconds jumps at once.
    float step = fadeSeconds > 0 ? GetScene().GetTime().unscaledDeltaTime / fadeSeconds : 1.0f;
    float alpha = group->Alpha();
    alpha = alpha < goal ? std::min(goal, alpha + step) : std::max(goal, alpha - step);
    // Skips the write once alpha has settled.
    if (alpha != group->Alpha()) group->SetAlpha(alpha);
}

} // namespace Game

TR_COMPONENT(Game::HiddenAtFinish, "HiddenAtFinish")
