#include "game/app/GameApp.h"

#include "game/app/SceneValidation.h"
#include "game/bot/Autoplay.h"
#include "game/economy/CurrencySaveController.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameManager.h"
#include "game/levels/LevelValidation.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/services/GraphicQualityController.h"
#include "game/services/PerformanceController.h"
#include "game/services/SettingsPanel.h"
#include "platform/app/Replay.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/DebugConsole.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileSaveFileStore.h"
#include "platform/services/Haptics.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/DebugConsoleView.h"
#include "platform/ui/UiSystem.h"

#include <cstdio>
#include <optional>

namespace Game {

namespace {
std::string& DefaultContentDir() {
    static std::string dir = "content";
    return dir;
}
} // namespace

void SetDefaultContentDir(std::string dir) {
    DefaultContentDir() = std::move(dir);
}

void InstallFileServices(const Engine::AppOptions&) {
    Engine::PreferenceStore::Install(Engine::FilePreferenceStore::OpenInDataDirectory());
    Engine::SaveFileStore::Install(Engine::FileSaveFileStore::OpenInDataDirectory());
    Engine::AnalyticsClient::Install(Engine::JsonLinesAnalyticsClient::OpenInDataDirectory());
}

void InstallStoreReview() {
    // These builds have no store of their own: a rating opens the review page of the settings.
    auto settings = Engine::Resources::Load<SettingsData>("Data/SettingsData");
    if (!settings)
        Engine::Log::Error("Data/SettingsData: cannot load the settings; a rating opens no review page");
    Engine::StoreReview::Install(
        std::make_shared<Engine::PageStoreReview>(settings ? settings->reviewPageUrl : ""));
}

void LoadContentSettings(const Engine::AppOptions& options) {
    Engine::Resources::SetContentRoot(options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
    Engine::Layers::Load();
}

std::unique_ptr<Engine::Scene> CreateGameScene() {
    auto scene = std::make_unique<Engine::Scene>();
    if (auto main = Engine::Resources::LoadTemplate("Scenes/Main"))
        scene->AddTemplateRoots(*main);
    else
        Engine::Log::Error("The game scene \"Scenes/Main\" could not be loaded; running an empty scene");
    return scene;
}

std::unique_ptr<Engine::Scene> CreateFirstScreen() {
    auto first = Engine::Resources::LoadTemplate("Scenes/FirstScreen");
    if (!first) {
        Engine::Log::Error(
            "The first screen \"Scenes/FirstScreen\" could not be loaded; the game shows when made");
        return nullptr;
    }
    auto scene = std::make_unique<Engine::Scene>();
    scene->AddTemplateRoots(*first);
    return scene;
}

void DriveLaunchWithoutPanels(Engine::Scene& scene) {
    GameManager* manager = GameManager::Instance();
    if (!manager) return;
    GameState state = manager->CurrentGameState();
    if (state != GameState::Intro && state != GameState::Loading) return; // called every frame
    // The launch panels move the game on themselves when the scene has them.
    const Engine::TypeInfo* intro = Engine::TypeRegistry::Find("IntroPanel");
    if (intro) {
        for (auto& root : scene.Roots()) {
            std::vector<Engine::Component*> all;
            root->GetComponentsInChildren(all, true);
            for (auto* c : all)
                if (c->GetTypeInfo() == intro) return;
        }
    }
    if (state == GameState::Intro)
        manager->ShowLoading();
    else
        manager->OpenMenu();
}

void RunDebugActions(const Engine::AppOptions& options, int64_t frame) {
    Engine::DebugOptionSet* set = Engine::DebugConsole::Find(DebugOptions::ConsoleTitle);
    if (!set) return;
    for (const auto& action : options.debugActions) {
        int64_t due = action.frame == 0 ? 1 : action.frame;
        if (due != frame) continue;
        auto result = action.value ? set->Set(action.name, *action.value) : set->Run(action.name);
        if (!result) Engine::Log::Error("Debug option \"" + action.name + "\": " + result.error);
    }
}

int ValidateContent() {
    Engine::LogCapture capture(/*silence*/ false);
    // Every asset a file names is loaded with it, so each problem is found in this one pass.
    Engine::Resources::SetLoadOnFirstUse(false);
    int files = 0;
    for (const std::string& path : Engine::Resources::List()) {
        ++files;
        auto text = Engine::Resources::ReadText(path);
        if (!text) continue;
        auto json = Engine::Resources::ParseJson(*text, "content/" + path);
        if (!json) continue;
        if (path.starts_with("Meshes/"))
            Engine::Resources::Load<Engine::Mesh>(path);
        else if (path.starts_with("Materials/"))
            Engine::Resources::Load<Engine::Material>(path);
        else if (json->is_object() && json->contains("objects"))
            Engine::Resources::LoadTemplate(path);
        else if (json->is_object() && json->contains("type") && json->contains("fields"))
            Engine::Resources::LoadDataAsset(path);
    }
    // What the game needs of its scene as a whole, and every shipped level assembled in a
    // scratch scene.
    ValidateGameScene();
    ValidateLevels();
    int errors = capture.Count(Engine::Log::Level::Error);
    std::printf("content: %d files checked, %d problem%s\n", files, errors, errors == 1 ? "" : "s");
    return errors == 0 ? 0 : 1;
}

namespace {

// The debug console's replay entry (browser): the run so far, handed to the host as a file.
class ReplayConsole {
public:
    static constexpr const char* ConsoleTitle = "Replay";
    std::function<void()> download;
    void Download() {
        if (download) download();
    }
    static void Reflect(Engine::TypeBuilder<ReplayConsole>& t) {
        t.Action("Download", &ReplayConsole::Download);
    }
};

// The console's options can wipe progress: a player's build opens it only where asked to.
void AllowDebugConsole(const Engine::AppOptions& options) {
    DebugOptions::Create();
    GameManager* manager = GameManager::Instance();
    const bool contentAllowsConsole =
        manager && manager->gameSettings && manager->gameSettings->isDebugConsoleActive;
    Engine::UI::DebugConsoleView::SetAllowed(options.debug || contentAllowsConsole);
}

// A detached host draws the splash first and makes the game on a later frame. The loop it is
// handed owns the scene, a copy of the options and the run's recorder, made with the scene so
// that a recording starts from the screen and clock the scene starts with; nothing is torn down
// afterwards (the stores are written every frame).
int RunDetached(const Engine::AppOptions& options, const GameHost& host) {
    struct Detached {
        Engine::AppOptions options;
        std::unique_ptr<Engine::ReplayRecorder> recorder;
        std::function<void(const std::string&)> offerReplay;
        std::shared_ptr<ReplayConsole> replayConsole;
        std::unique_ptr<Engine::Scene> scene;
        std::unique_ptr<Engine::GameLoop> loop;
    };
    auto game = std::make_shared<Detached>();
    game->options = options;
    game->offerReplay = host.offerReplay;
    // The window's anti-aliasing is fixed as it is made, before the game scene sets the level.
    Engine::QualitySettings::SetQualityLevel(
        PerformanceController::RowOf(GraphicQualityController::StartLevel()).engineQualityLevel,
        /*applyExpensiveChanges*/ false);
    Engine::DetachedGame start;
    start.firstScreen = CreateFirstScreen();
    start.makeLoop = [game] {
        Detached* g = game.get(); // the hooks live inside *game, so they never outlive it
        if (g->offerReplay) g->recorder = std::make_unique<Engine::ReplayRecorder>(g->options.seed);
        g->scene = CreateGameScene();
        AllowDebugConsole(g->options);
        g->loop = std::make_unique<Engine::GameLoop>(*g->scene);
        g->loop->beforeFrame = [g](int64_t frame) { RunDebugActions(g->options, frame); };
        g->loop->afterFrame = [g](int64_t) { DriveLaunchWithoutPanels(*g->scene); };
        if (g->recorder) {
            g->loop->recorder = g->recorder.get();
            g->replayConsole = std::make_shared<ReplayConsole>();
            g->replayConsole->download = [g] { g->offerReplay(g->recorder->Current().ToText()); };
            Engine::DebugConsole::Register(ReplayConsole::ConsoleTitle,
                                           Engine::DebugOptionSet::Of(g->replayConsole));
        }
        return std::shared_ptr<Engine::GameLoop>(game, g->loop.get());
    };
    return host.runDetached(std::move(start));
}

// What every run does first. The data folder and the offline switch come first: the services
// read them when installed.
void BeginRun(const Engine::AppOptions& options) {
    if (!options.dataDir.empty()) Engine::DataDirectory::SetOverride(options.dataDir);
    if (options.offline) Engine::AppInfo::ForceOffline(true);
    LoadContentSettings(options);
    Engine::Random::Seed(options.seed);
}

void InstallServices(const Engine::AppOptions& options, const GameHost& host) {
    if (host.installServices)
        host.installServices(options);
    else
        InstallFileServices(options);
    InstallStoreReview();
}

// A fixed level for the run (tools, tests) is neither stored nor stepped down; screenshots keep
// the level they start with.
void FixQualityForRun(const Engine::AppOptions& options) {
    if (options.quality >= 0)
        GraphicQualityController::FixForRun(static_cast<GraphicQuality>(options.quality));
    if (options.quality >= 0 || !options.screenshot.empty()) GraphicQualityController::DisableStepDown();
}

} // namespace

int RunInPage(const Engine::AppOptions& options, const GameHost& host) {
    BeginRun(options);
    InstallServices(options, host);
    FixQualityForRun(options);
    return RunDetached(options, host);
}

int RunGame(const Engine::AppOptions& options, const GameHost& host) {
    BeginRun(options);
    // Checking the content reads no store and writes nothing: it leaves the data folder alone.
    if (options.validateContent) return ValidateContent();
    InstallServices(options, host);

    // A recorded run to play again (it brings its own start), or a plain touch track.
    std::optional<Engine::Replay> replay;
    std::optional<Engine::TouchScriptPlayer> touches;
    if (!options.touchScript.empty()) {
        std::optional<std::string> text = Engine::Resources::ReadFile(options.touchScript);
        if (text && Engine::Replay::IsReplay(*text)) {
            replay = Engine::Replay::Parse(*text, options.touchScript);
            if (replay) {
                if (options.seedGiven) replay->seed = options.seed;
                Engine::StartReplay(*replay);
            }
        } else if (auto script =
                       text ? Engine::TouchScript::Parse(*text, options.touchScript) : std::nullopt) {
            touches.emplace(std::move(*script));
        }
        if (!replay && !touches) {
            std::fprintf(stderr, "tumbler: cannot use the touch script \"%s\"\n",
                         options.touchScript.c_str());
            return 2;
        }
    }

    FixQualityForRun(options);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> statsFile(nullptr, std::fclose);
    if (!options.statsFile.empty()) {
        statsFile.reset(std::fopen(options.statsFile.c_str(), "w"));
        if (!statsFile) {
            std::fprintf(stderr, "tumbler: cannot write the statistics file \"%s\"\n",
                         options.statsFile.c_str());
            return 2;
        }
        Engine::FrameStats::SetSink([file = statsFile.get()](const Engine::FrameStats& f) {
            std::fputs(f.ToJson().c_str(), file);
            std::fputc('\n', file);
        });
    }

    // Headless runs keep a simulated clock from the start, so a recording notes where it began.
    bool headless = options.headless || options.autoplay > 0 || replay;
    // Without a window or a statistics file nothing shows what the phases took.
    if (!statsFile && (options.headless || (options.autoplay > 0 && !options.show)))
        Engine::PhaseTimer::SetEnabled(false);
    if (headless && !Engine::DeviceClock::IsManual()) Engine::DeviceClock::SetNow(Engine::DeviceClock::Now());
    std::unique_ptr<Engine::ReplayRecorder> recorder;
    if (!options.record.empty() || host.offerReplay)
        recorder = std::make_unique<Engine::ReplayRecorder>(replay ? replay->seed : options.seed);

    auto scene = CreateGameScene();
    AllowDebugConsole(options);
    Engine::GameLoop loop(*scene);
    loop.recorder = recorder.get();
    loop.beforeFrame = [&](int64_t frame) {
        RunDebugActions(options, frame);
        if (touches) touches->Feed(frame);
    };
    // Headless runs with statistics draw through the null renderer, which counts what the GL one
    // would draw at the headless screen size.
    std::unique_ptr<Engine::NullRenderer> counter;
    bool drawsHeadless = statsFile && (options.headless || options.autoplay > 0) && !options.show;
    if (drawsHeadless) counter = std::make_unique<Engine::NullRenderer>();
    // Headless and not counting, nothing draws (a shown bot run draws in its window).
    const bool windowed = !options.headless && host.runWindowed && (options.autoplay == 0 || options.show);
    scene->SetFramesDrawn(counter != nullptr || windowed);
    loop.afterFrame = [&](int64_t) {
        DriveLaunchWithoutPanels(*scene);
        if (counter) {
            Engine::Vec2 size = Engine::Input::ScreenSize();
            Engine::UI::DrawFrame(*scene, *counter, static_cast<int>(size.x), static_cast<int>(size.y));
        }
    };

    // Lines through stdio: the browser build links no iostreams.
    auto print = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    int code = 0;
    if (replay) {
        // The run again, reported level by level as --autoplay reports them.
        ReplayAndReport(loop, *replay, [&print](const AutoplayLevelResult& r) { print(r.ToJson()); });
        print("{\"replayed\":" + std::to_string(scene->FrameCount()) +
              ",\"level\":" + std::to_string(LevelSaveData::GetLevel()) + ",\"gold\":" +
              std::to_string(
                  CurrencySaveController::GetCurrentAmount(CurrencySaveController::CurrencyType::Gold, 0)) +
              "}");
    } else if (options.autoplay > 0) {
        // The bot plays on fixed steps and simulated clocks, in a window only when asked.
        FrameDriver windowed;
        if (options.show && !options.headless && host.runWindowed)
            windowed = [&](Engine::GameLoop& l, const std::function<bool()>& keepGoing) {
                code = host.runWindowed(l, options, keepGoing);
            };
        auto request = [&recorder](const std::string& name) {
            if (recorder) recorder->AddRequest(name);
        };
        int played = RunAutoplay(loop, options.autoplay, print, windowed, request);
        if (code == 0) code = played;
    } else if (!options.headless && host.runWindowed) {
        code = host.runWindowed(loop, options, nullptr);
    } else {
        // Headless without a frame count: ten seconds of game, enough to reach the menu.
        Engine::RunHeadless(loop, options.frames >= 0 ? options.frames : 600);
    }
    if (GameManager* manager = GameManager::Instance())
        Engine::Log::Info("Stopped after " + std::to_string(scene->FrameCount()) + " frames in state " +
                          Engine::EnumToString(manager->CurrentGameState()));
    Engine::FrameStats::Flush();
    Engine::FrameStats::SetSink(nullptr);
    if (recorder && !options.record.empty()) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(options.record.c_str(), "w"),
                                                             std::fclose);
        std::string text = recorder->Current().ToText();
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
            Engine::Log::Error("The run cannot be written to \"" + options.record + "\"");
            if (code == 0) code = 2;
        } else {
            Engine::Log::Info("Run recorded in " + options.record);
        }
    }
    loop.recorder = nullptr;
    recorder.reset();
    scene.reset();
    Engine::PreferenceStore::Current().Flush();
    Engine::SaveFileStore::Current().Flush();
    return code;
}

} // namespace Game
