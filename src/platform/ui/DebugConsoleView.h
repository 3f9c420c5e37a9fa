// DebugConsoleView: the on-screen debug console. A full-screen canvas on top of everything with
// a panel listing the option sets of DebugConsole by title; choosing a title lists its options:
// actions run on a press, integers and properties step with "-" and "+", booleans flip. It
// opens with the backtick or F1 on desktop and with a 1.5-second press in the top-left corner
// on touch screens (UiSystem watches both), and closes with its "Close" button or the same key.
// Under the list it shows what the last frame cost (FrameStats), refreshed twice a second.
//
// Its options can wipe the player's progress, so those gestures open it only where the build
// allows it (SetAllowed: the game's content switch or a development option); and while it is
// open game time stands still (time scale 0), so the level does not run on beneath it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

#include <string>

namespace Engine::UI {

class Text;

class DebugConsoleView : public Component {
public:
    // Whether the keys and the corner hold open it (off until the app allows it).
    static void SetAllowed(bool allowed);
    static bool IsAllowed();

    static void Toggle(Scene& scene);
    static void Open(Scene& scene);
    static void Close(Scene& scene);
    static bool IsOpen(Scene& scene);
    // The console of the scene (null when it was never opened).
    static DebugConsoleView* Find(Scene& scene);

    // The page shown: "" is the list of titles.
    const std::string& Page() const { return _page; }
    void ShowTitles();
    void ShowOptions(const std::string& title);
    // The last error an option reported ("" when the last run went well).
    const std::string& LastMessage() const { return _message; }

    void OnUpdate() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<DebugConsoleView>& t);

private:
    static constexpr float StatsRefreshSeconds = 0.5f;
    void Rebuild();
    std::string _page;
    std::string _message;
    Ref<Text> _stats;
    float _statsAge = 0;
    float _pausedTimeScale = -1; // the scale to give back on closing; -1 while not paused
};

} // namespace Engine::UI
