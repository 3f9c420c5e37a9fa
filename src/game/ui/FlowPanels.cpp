/*
 * Moves the player from panel to panel by timers and button clicks, with the requests to load,
 * open the menu or check the connection going through GameManager::Instance(). The intro uses one
 * delayed call. The loading panel runs a routine whose steps share one progress record: tip, first
 * half, pause, second tip, second half, menu. The button panels subscribe in OnCreate and
 * unsubscribe in OnDestroy with the panel itself as the key, so the two calls must stay paired.
 */
#include "game/ui/FlowPanels.h"

#include "game/flow/GameManager.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <memory>

namespace Game {

using Engine::Wait;

// ---------------------------------------------------------------- intro

void IntroPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    // Game time: a stopped clock holds the intro.
    Engine::Tween::DelayedCall(1.0f, [] {
        if (GameManager* manager = GameManager::Instance()) manager->ShowLoading();
    }).SetTarget(*this);
}

// ---------------------------------------------------------------- loading

void LoadingPanel::Reflect(Engine::TypeBuilder<LoadingPanel>& t) {
    t.Base<UIPanel>()
        .Field("slider", &LoadingPanel::slider)
        .Field("loadingText", &LoadingPanel::loadingText)
        .Field("loadingInfo", &LoadingPanel::loadingInfo)
        .Field("loadingInfos", &LoadingPanel::loadingInfos)
        .Field("startWaitTime", &LoadingPanel::startWaitTime);
}

// Each half covers 0.5 of the bar. With T = 10, t = 5 gives 0.25 in the first half and 0.75 in the
// second. Only the second half is clamped, so a last step at t = 10.2 gives 0.51 in the first half
// but 1.0 in the second.
float LoadingPanel::Progress(float t, float T, bool secondHalf) {
    // Written as a negation so that NaN is caught along with zero and negative lengths; the result
    // is then the end value of the half.
    if (!(T > 0)) return secondHalf ? 1.0f : 0.5f;
    const float half = t * 0.5f / T;
    return secondHalf ? std::clamp(half + 0.5f, 0.0f, 1.0f) : half;
}

std::string LoadingPanel::PercentText(float barValue) {
    // The cast cuts the fraction off instead of rounding, so 0.999 still reads 99%.
    return std::to_string(static_cast<int>(barValue * 100.0f)) + "%";
}

void LoadingPanel::ShowTip() {
    if (!loadingInfo || loadingInfos.empty()) return;
    // The result indexes the list directly, so this relies on Range leaving out its upper bound.
    // The draw is independent each time, and both halves may show the same tip.
    loadingInfo->SetText(
        loadingInfos[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(loadingInfos.size())))]);
}

void LoadingPanel::SetBar(float value) {
    if (slider) slider->SetValue(value);
    if (loadingText) loadingText->SetText(PercentText(value));
}

void LoadingPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    // Ends a run left from an earlier show, so that two routines never write the same bar.
    _routine.Stop();

    // Lives on the heap because the step closures outlast this call; each holds a shared pointer
    // to the same record. The -1 matches no real frame number, so the first step counts its frame.
    struct Run {
        float T = 0;
        float t = 0;
        int64_t lastFrame = -1;
    };
    auto run = std::make_shared<Run>();
    // One progress step per frame: a step resumed at the end of the frame it started in does not
    // count that frame twice.
    auto half = [this, run](bool second) {
        return [this, run, second]() -> Wait {
            // Tested before time is added, so the step that reaches T still draws the bar and the
            // half ends on the following pass. With a zero startWaitTime both halves end here
            // without touching the bar.
            if (!(run->t < run->T)) return Wait::Done();
            const Engine::Scene& scene = GetScene();
            if (scene.FrameCount() != run->lastFrame) {
                run->lastFrame = scene.FrameCount();
                run->t += scene.GetTime().deltaTime;
                SetBar(Progress(run->t, run->T, second));
            }
            return Wait::EndOfFrame().Again();
        };
    };
    // The steps run in order. With the default startWaitTime of 10 the menu opens after about 20.5
    // seconds: 10, the 0.5 pause, and 10 more.
    _routine = Engine::Routine::Start(*this, Engine::Routine::Steps({
                                                 [this, run]() -> Wait {
                                                     // Read once per run; changing startWaitTime midway
                                                     // affects the next show only.
                                                     run->T = startWaitTime;
                                                     run->t = 0;
                                                     ShowTip();
                                                     return Wait::Done();
                                                 },
                                                 half(false),
                                                 [] { return Wait::Seconds(0.5f); },
                                                 [this, run]() -> Wait {
                                                     ShowTip();
                                                     // Only the elapsed time starts over; T stays, so
                                                     // both halves have the same length.
                                                     run->t = 0;
                                                     return Wait::Done();
                                                 },
                                                 half(true),
                                                 []() -> Wait {
                                                     if (GameManager* manager = GameManager::Instance())
                                                         manager->OpenMenu();
                                                     return Wait::Done();
                                                 },
                                             }));
}

void LoadingPanel::OnHidePanel(bool faded) {
    UIPanel::OnHidePanel(faded);
}

// ---------------------------------------------------------------- no connection

void NoConnectionPanel::Reflect(Engine::TypeBuilder<NoConnectionPanel>& t) {
    t.Base<UIPanel>().Field("retryConnectionButton", &NoConnectionPanel::retryConnectionButton);
}

void NoConnectionPanel::OnCreate() {
    if (!retryConnectionButton) return;
    retryConnectionButton->onClick.Add(this, [] {
        if (GameManager* manager = GameManager::Instance()) manager->CheckConnectionAndStartGameplay();
    });
}

void NoConnectionPanel::OnDestroy() {
    if (retryConnectionButton) retryConnectionButton->onClick.Remove(this);
}

// ---------------------------------------------------------------- menu

void MenuPanel::Reflect(Engine::TypeBuilder<MenuPanel>& t) {
    t.Base<UIPanel>()
        .Field("settingsButton", &MenuPanel::settingsButton)
        .Field("settingsPanel", &MenuPanel::settingsPanel);
}

void MenuPanel::OnCreate() {
    if (!settingsButton) return;
    settingsButton->onClick.Add(this, [this] {
        if (!settingsPanel) return;
        // The panel's own state is asked at each click, so the toggle stays right when the
        // settings were closed in some other way.
        if (settingsPanel->IsShown())
            settingsPanel->HidePanel(true);
        else
            settingsPanel->ShowPanel();
    });
}

void MenuPanel::OnDestroy() {
    if (settingsButton) settingsButton->onClick.Remove(this);
}

} // namespace Game

// CasualMenuPanel, GameplayPanel and CurrencyPanel add no behaviour to UIPanel but are still
// registered as types of their own.
TR_COMPONENT(Game::IntroPanel, "IntroPanel")
TR_COMPONENT(Game::LoadingPanel, "LoadingPanel")
TR_COMPONENT(Game::NoConnectionPanel, "NoConnectionPanel")
TR_COMPONENT(Game::MenuPanel, "MenuPanel")
TR_COMPONENT(Game::CasualMenuPanel, "CasualMenuPanel")
TR_COMPONENT(Game::GameplayPanel, "GameplayPanel")
TR_COMPONENT(Game::CurrencyPanel, "CurrencyPanel")
