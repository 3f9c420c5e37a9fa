// tumbler: the game's executable. See `tumbler --help`. This file picks the platform's host:
// the desktop window (GLFW, GLES 3, OpenAL) where the build has one, headless otherwise.
#include "game/app/GameApp.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Log.h"

#include <cstdio>

#if defined(TUMBLER_HAS_WINDOW) && !defined(__EMSCRIPTEN__)
#include "platform/app/desktop/DesktopHost.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/openal/OpenALBackend.h"
#include "platform/core/DeviceClock.h"
#include "platform/render/Renderer.h"
#include "platform/services/desktop/DesktopNotifications.h"
#include "platform/services/desktop/DesktopServices.h"
#include "platform/ui/UiSystem.h"

#include <cstdlib>
#include <functional>

namespace {

int RunDesktop(Engine::GameLoop& loop, const Engine::AppOptions& options,
               const std::function<bool()>& keepGoing) {
    Engine::DesktopHost host;
    if (!host.Open(options.width, options.height, "Tumbler Rush")) {
        std::fprintf(stderr,
                     "tumbler: no display to open a window on%s; run `tumbler --headless`, or build the "
                     "browser version with `make web`\n",
                     std::getenv("DISPLAY") ? "" : " (DISPLAY is not set)");
        return 1;
    }
    Engine::Renderer* renderer = host.GetRenderer();
    // Machines without a sound device get the silent backend and one info line.
    Engine::AudioMixer::Install(Engine::OpenALBackend::Create());
    double last = host.Time();
    // The bot's levels advance by fixed steps, as headless, however long a frame takes to draw.
    bool fixedSteps = options.autoplay > 0;
    loop.GetScene().GetTime().realClock = !fixedSteps;
    for (int frame = 0; !host.ShouldClose() && (options.frames < 0 || frame < options.frames); ++frame) {
        if (keepGoing && !keepGoing()) break;
        host.PollEvents();
        double now = host.Time();
        if (fixedSteps) Engine::DeviceClock::Advance(Engine::FixedStep);
        loop.Frame(fixedSteps ? Engine::FixedStep : static_cast<float>(now - last));
        last = now;
        Engine::Vec2 size = host.FramebufferSize();
        int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
        if (renderer) Engine::UI::DrawFrame(loop.GetScene(), *renderer, width, height);
        bool lastFrame = options.frames >= 0 && frame == options.frames - 1;
        if (lastFrame && !options.screenshot.empty() && !host.SaveScreenshot(options.screenshot)) return 1;
        Engine::PhaseTimer present(Engine::FrameStats::Phase::Present);
        host.Present();
    }
    return 0;
}

} // namespace
#endif

#ifdef __EMSCRIPTEN__
#include "game/economy/CurrencySaveController.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/PlayerController.h"
#include "game/runner/Stacker.h"
#include "game/services/BGMController.h"
#include "platform/app/web/WebHost.h"
#include "platform/core/SceneObject.h"
#include "platform/services/DebugConsole.h"
#include "platform/services/web/WebServices.h"
#include "platform/ui/RectTransform.h"

namespace {

// The controls at the screen's edges, which must lie inside every phone's screen.
constexpr const char* kEdgeControls[] = {"UI/Canvas/MenuPanel/Gold",
                                         "UI/Canvas/MenuPanel/Gem",
                                         "UI/Canvas/MenuPanel/SettingsButton",
                                         "UI/Canvas/MenuPanel/MainMenu/LevelPill",
                                         "UI/Canvas/MenuPanel/BottomBar",
                                         "UI/Canvas/CurrencyPanel/Money",
                                         "UI/Canvas/GameplayPanel/LevelPill",
                                         "UI/Canvas/MenuPanel/MainMenu/LoginRewardsButton",
                                         "UI/Canvas/MenuPanel/MainMenu/WheelButton",
                                         "UI/Canvas/MenuPanel/MainMenu/DailyMissionsButton"};

// The browser page's test hook (window.tumbler): what the game is doing, and the start and
// back-to-menu requests a player makes with the buttons.
void InstallWebTestHook() {
    Engine::WebHost::SetStateProvider([] {
        Engine::Json state = Engine::Json::object();
        Game::GameManager* manager = Game::GameManager::Instance();
        state["state"] = manager ? Engine::EnumToString(manager->CurrentGameState()) : "";
        state["level"] = Game::PlayerPrefKeys::GetLevel();
        state["gold"] = Game::CurrencySaveController::GetCurrentAmount(
            Game::CurrencySaveController::CurrencyType::Gold, 0);
        state["gems"] = Game::CurrencySaveController::GetCurrentAmount(
            Game::CurrencySaveController::CurrencyType::Gem, 0);
        state["levelActive"] =
            manager && manager->gameplayController && manager->gameplayController->IsActive();
        // Sideways offset of the runner on its track: shows that a drag steers.
        auto runners = manager ? manager->GetScene().FindComponents<Game::PlayerController>()
                               : std::vector<Game::PlayerController*>{};
        state["runnerOffset"] = runners.empty() ? Engine::Json() : Engine::Json(runners.front()->Offset());
        // The music: what plays, and whether it waits (sound off, the page hidden).
        auto music = manager ? manager->GetScene().FindComponents<Game::BGMController>()
                             : std::vector<Game::BGMController*>{};
        if (Engine::AudioSource* source = music.empty() ? nullptr : music.front()->audioSource.Get())
            state["music"] = {{"clip", source->Clip() ? source->Clip()->Name() : ""},
                              {"playing", source->IsPlaying()},
                              {"paused", source->IsPaused()},
                              {"time", source->Time()}};
        // Cups in the stack, and whether the runner has reached the finish (pinned to the centre).
        Game::Stacker* stack = Game::Stacker::Live();
        state["stack"] = stack ? static_cast<int>(stack->stacks.size()) : 0;
        state["atFinish"] =
            !runners.empty() && runners.front()->clampLimitMin == runners.front()->clampLimitMax;
        // Where the controls at the screen's edges show (layout checks on phone sizes).
        Engine::Json layout = Engine::Json::object();
        if (manager)
            for (const char* path : kEdgeControls)
                if (Engine::SceneObject* o = manager->GetScene().Find(path); o && o->ActiveInHierarchy())
                    if (auto* rect = o->GetComponent<Engine::UI::RectTransform>())
                        layout[std::string(path).substr(std::string("UI/Canvas/").size())] =
                            Engine::WebHost::CssBox(*rect);
        state["layout"] = std::move(layout);
        return state;
    });
    Engine::WebHost::AddAction("start", [] {
        if (Game::GameManager* manager = Game::GameManager::Instance())
            manager->CheckConnectionAndStartGameplay();
    });
    // A big stack at once, for looking at how one reads (web/tools/shots.mjs).
    Engine::WebHost::AddAction("fillStack", [] {
        if (Game::Stacker* stack = Game::Stacker::Live()) stack->FillTo(40);
    });
    // The debug console's Replay entry: the run so far as a download.
    Engine::WebHost::AddAction("downloadReplay", [] {
        if (Engine::DebugOptionSet* replay = Engine::DebugConsole::Find("Replay")) replay->Run("Download");
    });
    Engine::WebHost::AddAction("menu", [] {
        if (Game::GameManager* manager = Game::GameManager::Instance()) manager->ReturnMenu();
    });
}

} // namespace
#endif

int main(int argc, char** argv) {
    Engine::ParseResult parsed = Engine::ParseCommandLine(argc, argv);
    std::string program = "tumbler";
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), parsed.error.c_str(),
                     Engine::UsageLine(program).c_str());
        return 2;
    }
#ifndef __EMSCRIPTEN__
    // The page gives no --help, so the browser's download carries no help text.
    if (parsed.options.help) {
        std::printf("%s", Engine::HelpText(program).c_str());
        return 0;
    }
#endif
#ifdef TUMBLER_CONTENT_DIR
    Game::SetDefaultContentDir(TUMBLER_CONTENT_DIR);
#endif
    Game::GameHost host;
#if defined(TUMBLER_HAS_WINDOW) && !defined(__EMSCRIPTEN__)
    host.installServices = [](const Engine::AppOptions& options) {
        Engine::DesktopServices::Install();
        // A game in a window reminds its player through the desktop; headless runs keep the
        // reminders in memory.
        if (!options.headless && options.autoplay == 0)
            Engine::LocalNotifications::Install(
                std::make_shared<Engine::DesktopNotifications>("Tumbler Rush"));
    };
    host.runWindowed = RunDesktop;
#endif
#ifdef __EMSCRIPTEN__
    host.installServices = [](const Engine::AppOptions&) { Engine::WebServices::Install(); };
    // Every run in the browser is recorded; the debug console's Replay entry downloads it.
    host.offerReplay = [](const std::string& text) {
        Engine::WebHost::Download("tumbler-replay.json", text);
    };
    host.runDetached = [](Engine::DetachedGame game) {
        InstallWebTestHook();
        return Engine::WebHost::Run(std::move(game));
    };
#endif
    if (!parsed.options.screenshot.empty() && parsed.options.headless) {
        Engine::Log::Error("--screenshot needs a window; it is ignored with --headless");
    }
#ifdef __EMSCRIPTEN__
    return Game::RunInPage(parsed.options, host);
#else
    return Game::RunGame(parsed.options, host);
#endif
}
