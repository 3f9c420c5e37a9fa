// LeagueUpPanel: the screen that shows the old and the new league after a first place, with
// its "LeagueUp" animation. Its continue button appears 0.5 s of real time after the screen
// (so a tap meant for the board does not skip it) and hides the screen; the leaderboard panel
// finishes the board when it hides.
#pragma once

#include "game/competition/LeagueSystem.h"
#include "game/ui/UIPanel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Game {

class LeagueUpPanel : public UIPanel {
public:
    static constexpr float ContinueLock = 0.5f; // seconds of real time

    Engine::Ref<Engine::UI::Image> oldLeagueIcon;
    Engine::Ref<Engine::UI::Image> newLeagueIcon;
    Engine::Ref<Engine::UI::Text> oldLeagueName;
    Engine::Ref<Engine::UI::Text> newLeagueName;
    Engine::Ref<Engine::UI::Animator> animator;
    Engine::Ref<Engine::UI::Button> continueButton;

    void UpgradeLeague(const LeagueSystem::LeagueData& oldLeague, const LeagueSystem::LeagueData& newLeague);
    // The continue button can be pressed now.
    bool CanContinue() const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<LeagueUpPanel>& t);

private:
    Engine::TweenHandle _unlock;
};

} // namespace Game
