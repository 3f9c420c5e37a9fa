// The panels that carry the player from launch to play: the intro (asks for Loading after one
// second of game time), the loading screen (two timed halves of a progress bar with a tip each,
// then the menu), the no-connection screen (retry), the menu panels and the two overlays shown
// during play. Each is a UIPanel shown by the UIManager for its game state.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Routine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

class IntroPanel : public UIPanel {
public:
    static void Reflect(Engine::TypeBuilder<IntroPanel>& t) { t.Base<UIPanel>(); }

protected:
    void OnShowPanel() override;
};

class LoadingPanel : public UIPanel {
public:
    Engine::Ref<Engine::UI::Slider> slider;
    Engine::Ref<Engine::UI::Text> loadingText;
    Engine::Ref<Engine::UI::Text> loadingInfo;
    std::vector<std::string> loadingInfos;
    // Seconds of each half of the progress run.
    float startWaitTime = 10;

    // The bar value and its label for a time t into a half of length T (the second half from 0.5).
    static float Progress(float t, float T, bool secondHalf);
    static std::string PercentText(float barValue);

    bool IsLoading() const { return _routine.IsRunning(); }

    static void Reflect(Engine::TypeBuilder<LoadingPanel>& t);

protected:
    void OnShowPanel() override;
    void OnHidePanel(bool faded) override;

private:
    void ShowTip();
    void SetBar(float value);
    Engine::RoutineHandle _routine;
};

class NoConnectionPanel : public UIPanel {
public:
    Engine::Ref<Engine::UI::Button> retryConnectionButton;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<NoConnectionPanel>& t);
};

class MenuPanel : public UIPanel {
public:
    Engine::Ref<Engine::UI::Button> settingsButton;
    Engine::Ref<UIPanel> settingsPanel;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<MenuPanel>& t);
};

// The menu panel the manager uses for Menu; its content is layout.
class CasualMenuPanel : public UIPanel {
public:
    static void Reflect(Engine::TypeBuilder<CasualMenuPanel>& t) { t.Base<UIPanel>(); }
};

// The overlay shown during play.
class GameplayPanel : public UIPanel {
public:
    static void Reflect(Engine::TypeBuilder<GameplayPanel>& t) { t.Base<UIPanel>(); }
};

// The overlay with the in-level money counter, shown during Gameplay only.
class CurrencyPanel : public UIPanel {
public:
    static void Reflect(Engine::TypeBuilder<CurrencyPanel>& t) { t.Base<UIPanel>(); }
};

} // namespace Game
