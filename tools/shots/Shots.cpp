// shots: plays one level with the bot in a real window and saves a screenshot at each moment a
// player looks at: ten seconds into the run, a cup lost to an obstacle, a big stack, the cash-in,
// the board climb, the success screen, the leaderboard's climb that follows it (mid-climb and at
// its end, and the league-up screen when it reaches first place), the menu's shop, items and event
// tabs, the board opened from the menu with its customization screen, and the login rewards
// (before and after the claim), the wheel (still, mid-spin and cooling down) and the daily
// missions. For judging the look and feel of a change by eye, before and after.
//
//   xvfb-run -a -s "-screen 0 1400x2000x24" build/release/shots --out DIR [--size WxH]
//       [--level N] [--stack N] [--seed S] [--wear ID]... [--gold N] [--quality low|mid|high]
//       [--rank N] [--pref KEY=VALUE]...
//
// --level plays that saved level; --stack fills the stack to N cups early in the run
// (cloned from the runner's starting cup), for a look at a big stack; --wear puts on a look of
// the shop (owned for the run) and --gold starts with that much gold; --rank starts the player
// on that leaderboard rank (19 or less reaches first place and the league-up screen); --pref
// stores a preference before the start (an integer, a number with a point, or text), for a look
// at a stored state (a mission done, the last login day claimed). Files
// are DIR/<moment>.png; a moment that never happens (no cup lost on a level without obstacles)
// leaves no file.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/competition/LeaderboardPanel.h"
#include "game/competition/LeagueUpPanel.h"
#include "game/competition/PlayerRankSystem.h"
#include "game/economy/CurrencySaveController.h"
#include "game/economy/ShopCatalog.h"
#include "game/economy/Wardrobe.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/flow/MenuReturnPrompts.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/PlayerController.h"
#include "game/runner/Stacker.h"
#include "game/services/GraphicQualityController.h"
#include "platform/app/CommandLine.h"
#include "platform/app/desktop/DesktopHost.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/desktop/DesktopServices.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string out;
    int width = 720, height = 1280;
    int level = 0;
    int stack = 0;
    uint64_t seed = 12345;
    std::vector<std::string> wear; // shop looks owned and worn from the start
    int gold = -1;                 // gold to start with (-1: what a new player has)
    int quality = -1;              // Low 0, Mid 1, High 2; -1: what the fresh data folder gives (Mid)
    int rank = 0;                  // leaderboard rank to start from (0: a new player's)
    std::vector<std::pair<std::string, std::string>> prefs; // stored before the start
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (a == "--out")
            o.out = v;
        else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (a == "--level")
            o.level = std::atoi(v);
        else if (a == "--stack")
            o.stack = std::atoi(v);
        else if (a == "--seed")
            o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--wear")
            o.wear.push_back(v);
        else if (a == "--gold")
            o.gold = std::atoi(v);
        else if (a == "--rank")
            o.rank = std::atoi(v);
        else if (a == "--pref") {
            std::string pair = v;
            size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) return false;
            o.prefs.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (a == "--quality") {
            std::string q = v;
            o.quality = q == "low" ? 0 : q == "mid" ? 1 : q == "high" ? 2 : -1;
            if (o.quality < 0) return false;
        } else
            return false;
    }
    return !o.out.empty();
}

// Watches the game after each frame and says which moments are due to be shot.
class Director {
public:
    explicit Director(const Options& options) : _options(options) {}

    // Frames from now until a moment's shot, by name; each moment is shot once.
    std::map<std::string, int> due;
    bool finished = false;

    void AfterFrame(Engine::Scene& scene) {
        for (auto it = due.begin(); it != due.end();)
            it = --it->second < 0 ? due.erase(it) : std::next(it);
        Game::GameManager* manager = Game::GameManager::Instance();
        if (!manager) return;
        Game::GameState state = manager->CurrentGameState();
        Game::Stacker* stack = Game::AutoplayBot::CurrentStack();
        Game::PlayerController* runner = Game::AutoplayBot::CurrentRunner();
        if (state == Game::GameState::Gameplay && stack && runner) {
            ++_playFrames;
            int size = static_cast<int>(stack->stacks.size());
            // The finish's start line pins the runner to the centre line.
            bool atFinish = runner->clampLimitMin == runner->clampLimitMax;
            if (!atFinish && size < _lastSize) Once("hit", 8);
            if (_options.stack > 0 && _playFrames == 120) Fill(*stack);
            if (_playFrames == 600) Once("play", 0); // ten seconds into the run: the level's look
            if (atFinish && !_sawFinish) {
                _sawFinish = true;
                Once("cashin", 100);
            }
            if (_sawFinish && !runner->isActive) Once("board", 150);
            _lastSize = size;
        }
        if (state == Game::GameState::FinishSuccess) Once("success", 250);
        if (state == Game::GameState::Menu && _sawFinish && Game::MenuReturnPrompts::IsShowing()) {
            BoardMoments(scene);
            return;
        }
        if (state == Game::GameState::Menu && _sawFinish) {
            ++_menuFrames;
            if (_menuFrames == 90) Once("menu", 0);
            if (_menuFrames == 100) Press(scene, "Shop");
            if (_menuFrames == 101) Once("shop", 40);
            if (_menuFrames == 150) Press(scene, "Inventory");
            if (_menuFrames == 151) Once("items", 40);
            if (_menuFrames == 200) Press(scene, "Event");
            if (_menuFrames == 201) Once("event", 40);
            if (_menuFrames == 250) Press(scene, "Menu");
            // The board viewed from the menu, and its customization screen.
            if (_menuFrames == 260) Click(scene, "MenuPanel/LeaderboardButton");
            if (_menuFrames == 261) Once("leaderboard-view", 150);
            if (_menuFrames == 420) Click(scene, "Leaderboard/LeaderboardPanel/Card/Header/Edit");
            if (_menuFrames == 421) Once("customization", 40);
            if (_menuFrames == 470) Click(scene, "Leaderboard/CustomizationPanel/Card/Tabs/Flag");
            if (_menuFrames == 471) Once("customization-flags", 30);
            if (_menuFrames == 510) Click(scene, "Leaderboard/CustomizationPanel/Card/Apply");
            if (_menuFrames == 511) Click(scene, "Leaderboard/LeaderboardPanel/Card/Continue");
            // The timed rewards' popups.
            if (_menuFrames == 530) Click(scene, "MenuPanel/MainMenu/LoginRewardsButton");
            if (_menuFrames == 531) Once("login-rewards", 40);
            if (_menuFrames == 560) Click(scene, "LoginRewards/Card/Claim");
            if (_menuFrames == 561) Once("login-rewards-claimed", 20);
            if (_menuFrames == 585) Click(scene, "LoginRewards/Card/Close");
            if (_menuFrames == 590) Click(scene, "MenuPanel/MainMenu/WheelButton");
            if (_menuFrames == 591) Once("wheel", 40);
            if (_menuFrames == 640) Click(scene, "WheelOfFortune/Spin");
            if (_menuFrames == 641) Once("wheel-spin", 80);
            if (_menuFrames == 941) Once("wheel-cooldown", 0);
            if (_menuFrames == 950) Click(scene, "WheelOfFortune/Close");
            if (_menuFrames == 960) Click(scene, "MenuPanel/MainMenu/DailyMissionsButton");
            if (_menuFrames == 961) Once("daily-missions", 40);
            if (_menuFrames > 1020) finished = true;
        }
    }

    // The moment whose shot is due this frame, or empty.
    std::string DueNow() const {
        for (auto& [name, frames] : due)
            if (frames == 0) return name;
        return {};
    }

private:
    void Once(const std::string& name, int inFrames) {
        if (_shot.insert(name).second) due[name] = inFrames;
    }

    void Fill(Game::Stacker& stack) {
        stack.FillTo(_options.stack);
        Once("stack", 90);
    }

    static void Press(Engine::Scene& scene, const std::string& tab) {
        Click(scene, "MenuPanel/BottomBar/" + tab);
    }
    static void Click(Engine::Scene& scene, const std::string& path) {
        if (Engine::SceneObject* o = scene.Find("UI/Canvas/" + path))
            if (auto* button = o->GetComponent<Engine::UI::Button>()) button->Press();
    }
    template <class T>
    static T* Find(Engine::Scene& scene, const std::string& path) {
        Engine::SceneObject* o = scene.Find("UI/Canvas/" + path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // The won level's leaderboard: shot mid-climb, at its end or at the league-up screen, then
    // left as a player would once nothing is due.
    void BoardMoments(Engine::Scene& scene) {
        auto* panel = Find<Game::LeaderboardPanel>(scene, "Leaderboard/LeaderboardPanel");
        auto* leagueUp = Find<Game::LeagueUpPanel>(scene, "Leaderboard/LeagueUpPanel");
        if (panel && panel->IsClimbing() && ++_climbFrames == 100) Once("leaderboard-climb", 0);
        if (leagueUp && leagueUp->IsShown())
            Once("league-up", 150);
        else if (panel && panel->IsFinished())
            Once("leaderboard-end", 20);
        if (due.empty()) Game::MenuReturnPrompts::Dismiss();
    }

    const Options& _options;
    std::set<std::string> _shot;
    int _lastSize = 0;
    int _playFrames = 0;
    int _menuFrames = 0;
    int _climbFrames = 0;
    bool _sawFinish = false;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: shots --out DIR [--size WxH] [--level N] [--stack N] [--seed S] [--wear ID]... "
                     "[--gold N] [--quality low|mid|high] [--rank N] [--pref KEY=VALUE]...\n");
        return 2;
    }
    std::filesystem::create_directories(options.out);
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tumbler-shots-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    Engine::DataDirectory::SetOverride(data.string());

    Engine::AppOptions app;
    Game::SetDefaultContentDir(TUMBLER_CONTENT_DIR);
    Game::LoadContentSettings(app);
    Engine::DesktopServices::Install();
    Engine::Random::Seed(options.seed);
    if (options.level > 0) Game::LevelSaveData::SetLevel(options.level);
    for (const auto& [key, value] : options.prefs) {
        auto& store = Engine::PreferenceStore::Current();
        char* end = nullptr;
        const long whole = std::strtol(value.c_str(), &end, 10);
        if (!value.empty() && *end == '\0') {
            store.SetInt(key, static_cast<int32_t>(whole));
            continue;
        }
        const float number = std::strtof(value.c_str(), &end);
        if (!value.empty() && *end == '\0')
            store.SetFloat(key, number);
        else
            store.SetString(key, value);
    }
    if (options.rank > 0)
        Engine::PreferenceStore::Current().SetInt(Game::PlayerRankSystem::RankKey, options.rank);
    if (options.gold >= 0)
        Game::CurrencySaveController::SetCurrencyAmount(Game::CurrencyType::Gold, options.gold);
    if (auto catalog = Engine::Resources::LoadData<Game::ShopCatalog>("Data/ShopItems"))
        for (const std::string& id : options.wear) {
            const Game::ShopItem* item = catalog->Find(id);
            if (!item) {
                std::fprintf(stderr, "shots: the shop sells no \"%s\"\n", id.c_str());
                return 2;
            }
            // Owned for free: a look at how it wears, not a purchase.
            std::string owned = Engine::PreferenceStore::Current().GetString(Game::Wardrobe::OwnedKey, "");
            Engine::PreferenceStore::Current().SetString(Game::Wardrobe::OwnedKey,
                                                         owned.empty() ? id : owned + "," + id);
            Game::Wardrobe::Wear(*catalog, *item);
        }
    if (options.quality >= 0)
        Game::GraphicQualityController::FixForRun(static_cast<Game::GraphicQuality>(options.quality));

    Engine::DesktopHost host;
    Engine::DesktopHost::Options window;
    window.vsync = false;
    window.resizable = false;
    if (!host.Open(options.width, options.height, "shots", window)) return 1;

    auto scene = Game::CreateGameScene();
    Game::DebugOptions::Create();
    Engine::GameLoop loop(*scene);
    Game::AutoplaySession::Settings settings;
    settings.levels = 1;
    settings.claimDelayFrames = 300;
    settings.promptDelayFrames = 60 * 60; // the director leaves the board once it is shot
    Game::AutoplaySession session(*scene, settings);
    Director director(options);
    loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
    loop.afterFrame = [&](int64_t) {
        session.AfterFrame();
        director.AfterFrame(*scene);
    };

    Engine::Renderer* renderer = host.GetRenderer();
    Engine::DeviceClock::SetNow(Engine::DeviceClock::Now());
    int code = 0;
    for (int64_t frame = 0; frame < 60 * 300 && !director.finished; ++frame) {
        host.PollEvents();
        Engine::DeviceClock::Advance(Engine::FixedStep);
        loop.Frame(Engine::FixedStep);
        std::string moment = director.DueNow();
        if (moment.empty() || !renderer) continue;
        Engine::Vec2 size = host.FramebufferSize();
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        renderer->Render(*scene, w, h);
        Engine::UI::RenderUi(*scene, *renderer, w, h);
        if (!host.SaveScreenshot(options.out + "/" + moment + ".png")) code = 1;
        host.Present();
    }
    scene.reset();
    Engine::DesktopServices::FlushStores();
    std::filesystem::remove_all(data);
    return code;
}
