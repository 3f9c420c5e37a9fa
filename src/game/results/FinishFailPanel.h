// FinishFailPanel: the screen of a lost level. It plays the failure sound and offers a retry
// (back to the menu for the same level) and, when the scene allows it, a pass that counts the
// level as done and moves on to the next one.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/ui/Selectable.h"

namespace Game {

class FinishFailPanel : public UIPanel {
public:
    bool skipButtonActive = true;
    Engine::Ref<Engine::UI::Button> retryButton;
    Engine::Ref<Engine::UI::Button> passButton;

    // The pass button: the level counts as done, then back to the menu.
    void PassLevel();
    void PassSuccess();
    // Back to the menu for the same level (nothing binds it; the retry button does the same).
    void PassFail();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<FinishFailPanel>& t);

protected:
    void OnShowPanel() override;

private:
    // A pass waits two frames before the menu; a second press meanwhile is the same pass.
    bool _passPending = false;
};

} // namespace Game
