// GameApp: starts the game for a set of command-line options: installs the device services,
// loads the content and the game scene, and runs it headless, in a window or in the browser.
#pragma once

#include "platform/app/CommandLine.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Scene.h"

#include <functional>
#include <memory>

namespace Game {

// Where the content lives when --content is not given.
void SetDefaultContentDir(std::string dir);

// Points the resource loader at the content folder and loads the layer table.
void LoadContentSettings(const Engine::AppOptions& options);

// A scene with the game loaded ("Scenes/Main").
std::unique_ptr<Engine::Scene> CreateGameScene();
// The splash alone ("Scenes/FirstScreen"), for a host to draw while it makes the game scene;
// empty when it cannot be loaded.
std::unique_ptr<Engine::Scene> CreateFirstScreen();

// Moves the game from the intro through loading to the menu while the scene has no launch
// panels to do it (headless runs before the UI exists, tools).
void DriveLaunchWithoutPanels(Engine::Scene& scene);

// Runs the debug actions of the command line that are due at `frame`.
void RunDebugActions(const Engine::AppOptions& options, int64_t frame);

// Loads every content file and assembles every level; prints every problem; 0 when clean.
int ValidateContent();

// What the executable's platform gives the game: its services and, when it has one, a window.
struct GameHost {
    // Installs the backends of the device services (stores, analytics, reachability...).
    std::function<void(const Engine::AppOptions&)> installServices;
    // Runs the loop in a window until it closes, --frames ran or `keepGoing` (when set) says stop;
    // with --autoplay the frames are fixed 1/60 s steps on simulated clocks, as headless. Returns
    // the exit code. Empty on builds without a window.
    std::function<int(Engine::GameLoop&, const Engine::AppOptions&, const std::function<bool()>& keepGoing)>
        runWindowed;
    // Hosts whose frames arrive after main has returned (the browser's frame callback, for
    // RunInPage): takes the first screen and the maker of the loop, which owns the scene and what
    // its hooks touch, and returns at once; the game then runs on without RunInPage.
    std::function<int(Engine::DetachedGame)> runDetached;
    // Hosts that record every run hand a recording to the player with this (the browser's
    // download); the debug console's "Replay" entry offers it. Empty: only --record records.
    std::function<void(const std::string& replayText)> offerReplay;
};

// Installs the portable file-backed services (headless builds, tools).
void InstallFileServices(const Engine::AppOptions& options);
// Installs the store review of these builds: the review page of the settings asset, opened
// through AppInfo (which only logs it in headless runs).
void InstallStoreReview();

// The whole program for parsed options; returns the process exit code.
int RunGame(const Engine::AppOptions& options, const GameHost& host);
// The game in a page (host.runDetached): the splash first, then the game; no headless runs,
// bot, replays or content checks, which a page cannot ask for.
int RunInPage(const Engine::AppOptions& options, const GameHost& host);

} // namespace Game
