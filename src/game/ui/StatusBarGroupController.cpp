/*
 * Disables a layout group and a size fitter whenever the parent panel reports that it was shown,
 * so they stop arranging the bar from then on.
 */
#include "game/ui/StatusBarGroupController.h"

#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

namespace Game {

void StatusBarGroupController::Reflect(Engine::TypeBuilder<StatusBarGroupController>& t) {
    t.Field("parentPanel", &StatusBarGroupController::parentPanel)
        .Field("horizontalLayoutGroup", &StatusBarGroupController::horizontalLayoutGroup)
        .Field("contentSizeFitter", &StatusBarGroupController::contentSizeFitter);
}

void StatusBarGroupController::OnStart() {
    if (!parentPanel) return;
    // Remembers the panel actually subscribed to, so OnDestroy unsubscribes from that one even if
    // parentPanel is changed later.
    _subscribed = parentPanel;
    parentPanel->OnPanelShown.Add(this, [this] {
        Freeze();
        // Once more a frame later (the last frame's real length).
        Engine::Ref<StatusBarGroupController> self(this);
        // Runs on real time, so a stopped game clock does not hold it back; the Ref check covers a
        // controller destroyed in between.
        Engine::Tween::DelayedCall(
            GetScene().GetTime().unscaledDeltaTime,
            [self] {
                if (self) self->Freeze();
            },
            /*realTime*/ true);
    });
}

void StatusBarGroupController::Freeze() {
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
    if (contentSizeFitter) contentSizeFitter->SetEnabled(false);
}

void StatusBarGroupController::OnDestroy() {
    if (_subscribed) _subscribed->OnPanelShown.Remove(this);
}

} // namespace Game

TR_COMPONENT(Game::StatusBarGroupController, "StatusBarGroupController")
