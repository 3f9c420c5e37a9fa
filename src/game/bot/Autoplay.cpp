/*
 * Plays or watches whole levels with a phase machine stepped around each frame: waiting in the
 * menu, playing, claiming, then the menu again until enough results are in. BeforeFrame acts on
 * the game and AfterFrame reads what the frame did. Game events and a per-frame look at the stack
 * fill one result record while a level is being played. RunAutoplay and ReplayAndReport run a
 * session's two calls after the loop's own hooks and restore those hooks at the end; the replay's
 * session only observes.
 */
#include "game/bot/Autoplay.h"

#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencySaveController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/flow/MenuReturnPrompts.h"
#include "game/levels/LevelController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/Obstacle.h"
#include "game/runner/PlayerController.h"
#include "game/runner/Stacker.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

using CurrencyType = CurrencySaveController::CurrencyType;

namespace {
// Levels place their side lanes 1.7 units off the centre line; the middle lane is the half nearer
// the centre.
constexpr float MiddleLaneHalfWidth = 0.85f;
} // namespace

// The ordered JSON type keeps the keys in the order they are set here, and dump() without an
// indent puts everything on a single line, as the one-line-per-level output needs.
std::string AutoplayLevelResult::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["levelId"] = levelId;
    j["result"] = result;
    j["cupsCollected"] = cupsCollected;
    j["cupsAtFinish"] = cupsAtFinish;
    j["cupsTaken"] = cupsTaken;
    j["valueRaises"] = valueRaises;
    j["money"] = money;
    j["boardTotal"] = boardTotal;
    j["gold"] = gold;
    j["goldStored"] = goldStored;
    j["cupsLost"] = cupsLost;
    j["frames"] = frames;
    j["runFrames"] = runFrames;
    j["longestMiddleFrames"] = longestMiddleFrames;
    return j.dump();
}

AutoplaySession::AutoplaySession(Engine::Scene& scene, Settings settings)
    : _scene(scene), _settings(settings), _bot(scene, settings.bot) {
    // The board total is overwritten, so the last announcement counts, whereas gold payments add
    // up: 10 and then 5 give 15.
    EventManager::UpdateGoldCount().Add(this, [this](int32_t amount) {
        if (_phase == Phase::Playing) _current.boardTotal = amount;
    });
    CurrencyManager::CurrencyEarned().Add(this, [this](CurrencyType type, int32_t amount) {
        if (_phase == Phase::Playing && type == CurrencyType::Gold) _current.gold += amount;
    });
    MenuReturnPrompts::Closed().Add(this, [this] { _promptsPending = false; });
    // The size check keeps a kind outside the array from being written; a negative value turns
    // into a huge size_t and is dropped as well.
    Obstacle::CupsTaken().Add(this, [this](Obstacle::ObstacleType type, int count) {
        auto kind = static_cast<size_t>(type);
        if (_phase == Phase::Playing && !_atFinish && kind < _current.cupsLost.size())
            _current.cupsLost[kind] += count;
    });
}

// The handlers capture this session, so all four must be removed before it is gone.
AutoplaySession::~AutoplaySession() {
    EventManager::UpdateGoldCount().Remove(this);
    CurrencyManager::CurrencyEarned().Remove(this);
    MenuReturnPrompts::Closed().Remove(this);
    Obstacle::CupsTaken().Remove(this);
}

// The count is checked first because all_of is true for an empty list. A stop in the menu also
// adds a result: of 3 levels asked, two wins and a "no-menu" make 3 results, yet the run still
// fails.
bool AutoplaySession::AllSucceeded() const {
    if (static_cast<int>(_results.size()) < _settings.levels) return false;
    return std::all_of(_results.begin(), _results.end(), [](auto& r) { return r.result == "success"; });
}

// ---------------------------------------------------------------- flow

void AutoplaySession::BeforeFrame() {
    if (_done) {
        _bot.Release();
        return;
    }
    ++_totalFrames;
    ++_phaseFrames;
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        // Until a GameManager exists, only the total frame count limits the wait: 60 * 120 = 7200
        // frames by default, two minutes at 60 frames per second.
        if (_totalFrames > _settings.menuTimeoutFrames) Stop("no-game");
        return;
    }
    GameState state = manager->CurrentGameState();
    // An observing session never reaches the switch, so it moves no finger and makes no requests.
    // It only has to leave Claiming once the menu is back, or the next level could not begin.
    if (_settings.observeOnly) {
        if (_phase == Phase::Claiming && state == GameState::Menu) _phase = Phase::WaitMenu;
        return;
    }
    switch (_phase) {
    case Phase::WaitMenu:
        if (state == GameState::Menu && (_promptsPending || MenuReturnPrompts::IsShowing())) {
            // A won level's prompts come up behind the fade and cover the menu until the last
            // one closed: look, then leave each as soon as it lets us.
            _menuFrames = 0;
            // A refused Dismiss leaves the count past the delay, so it is tried again on the next
            // frame. An accepted one restarts the count, which gives a following prompt its full
            // viewing time.
            if (++_promptFrames >= _settings.promptDelayFrames) {
                Request("dismiss");
                if (MenuReturnPrompts::Dismiss()) _promptFrames = 0;
            }
            if (_phaseFrames > _settings.menuTimeoutFrames) Stop("prompt-stuck");
            break;
        }
        _promptFrames = 0;
        // Counts menu frames in a row with a runner present; one frame without either starts again
        // from 0. With the default of 30, the start is requested on the thirtieth.
        _menuFrames = state == GameState::Menu && AutoplayBot::CurrentRunner() ? _menuFrames + 1 : 0;
        if (_menuFrames >= _settings.startDelayFrames) {
            // Comes before the start call because it clears the record and enters Playing: events
            // raised during that call then count toward the new level.
            BeginLevel();
            Request("start");
            manager->CheckConnectionAndStartGameplay();
        } else if (_phaseFrames > _settings.menuTimeoutFrames) {
            Stop("no-menu");
        }
        break;
    case Phase::Playing:
        _bot.BeforeFrame();
        break;
    case Phase::Claiming:
        _bot.Release();
        if (state == GameState::Menu) {
            // Something else already took the game back (a success screen of its own).
            _promptsPending = !_results.empty() && _results.back().result == "success";
            _phase = Phase::WaitMenu;
            _phaseFrames = 0;
            _menuFrames = 0;
        } else if (_phaseFrames >= _settings.claimDelayFrames &&
                   (state == GameState::FinishSuccess || state == GameState::FinishFail)) {
            // No success screen to press claim on yet: go back as the claim would.
            _promptsPending = state == GameState::FinishSuccess;
            // The pending flag is set before ReturnMenu runs, so a Closed event raised during the
            // call clears it rather than being overwritten afterwards.
            Request("menu");
            manager->ReturnMenu();
            _phase = Phase::WaitMenu;
            _phaseFrames = 0;
            _menuFrames = 0;
        }
        break;
    case Phase::Finished:
        break;
    }
}

void AutoplaySession::Request(const char* name) {
    if (onRequest) onRequest(name);
}

// Outside WaitMenu the request is ignored, so a second start during a level cannot wipe its
// tallies. Beginning here makes the frame counts run from the request, not from the first frame of
// gameplay.
void AutoplaySession::NoteStartRequest() {
    if (_phase == Phase::WaitMenu) BeginLevel();
}

void AutoplaySession::AfterFrame() {
    if (_done) return;
    GameManager* manager = GameManager::Instance();
    if (!manager) return;
    GameState state = manager->CurrentGameState();
    // A level started by a tap.
    if (_settings.observeOnly && _phase == Phase::WaitMenu && state == GameState::Gameplay) BeginLevel();
    if (_phase == Phase::Playing) {
        // Runs before the outcome is read, so the stack of the deciding frame still goes into the
        // result.
        ObservePlay();
        // Only an unbroken run of offline frames counts. The limit is 6 * 60 = 360, so the 361st
        // in a row stops the session.
        _offlineFrames = state == GameState::NoConnection ? _offlineFrames + 1 : 0;
        if (state == GameState::FinishSuccess)
            EndLevel("success");
        else if (state == GameState::FinishFail)
            EndLevel("fail");
        else if (_offlineFrames > 6 * 60)
            Stop("no-connection");
        else if (_phaseFrames > _settings.levelTimeoutFrames)
            Stop("timeout");
    } else if (_phase == Phase::WaitMenu && static_cast<int>(_results.size()) >= _settings.levels &&
               state == GameState::Menu && !_promptsPending && !MenuReturnPrompts::IsShowing()) {
        // A lost level fills one of the requested results too, so no extra level is played to make
        // up for it.
        _phase = Phase::Finished;
        _done = true;
    }
}

void AutoplaySession::BeginLevel() {
    _current = {};
    _current.level = LevelSaveData::GetLevel();
    if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController)
        if (LevelController* levels = manager->gameplayController->levelController.Get())
            _current.levelId = levels->currentLevelID;
    _everStacked.clear();
    _lastValues.clear();
    _lastStack.clear();
    _startingCup = nullptr;
    _sawStack = false;
    _atFinish = false;
    _offlineFrames = 0;
    _middleFrames = 0;
    // Left empty when the scene has no in-game currency counter; EndLevel then reports 0 money.
    _counter.Reset();
    for (CurrencyController* counter : _scene.FindComponents<CurrencyController>(true))
        if (counter->currencyType == CurrencyType::InGameCurrency) {
            _counter = counter;
            break;
        }
    _phase = Phase::Playing;
    _phaseFrames = 0;
}

void AutoplaySession::ObservePlay() {
    PlayerController* runner = AutoplayBot::CurrentRunner();
    Stacker* stack = AutoplayBot::CurrentStack();
    if (!runner || !stack) return;
    // The finish's start line pins the runner to the centre line.
    if (!_atFinish && runner->isActive && runner->clampLimitMin == runner->clampLimitMax) {
        _atFinish = true;
        _current.cupsAtFinish = static_cast<int>(stack->stacks.size());
        _current.runFrames = _phaseFrames;
    }
    // Leaving the lane resets the run, while standing still merely holds it. Offsets of 0.5, 0.8
    // and 0.9 on the move give 1, 2 and 0, and the longest run stays 2.
    if (!_atFinish && runner->CurrentSpeed() > 0) {
        _middleFrames = std::fabs(runner->CurrentOffset()) < MiddleLaneHalfWidth ? _middleFrames + 1 : 0;
        _current.longestMiddleFrames = std::max(_current.longestMiddleFrames, _middleFrames);
    }
    std::vector<const void*> now;
    now.reserve(stack->stacks.size());
    for (const StackableRef& ref : stack->stacks) {
        IStackable* cup = ref.Get();
        if (!cup) continue;
        // The address serves only as an identity. Nothing reads through the stored pointers, so
        // cups that have left the game can stay in these containers.
        const void* key = &cup->AsComponent();
        now.push_back(key);
        // The first cup seen in a level becomes the starting cup, whether the runner began with it
        // or picked it up later.
        if (!_sawStack) _startingCup = key;
        _sawStack = true;
        // The insert succeeds only the first time a cup is seen, so one that is knocked off and
        // picked up again is collected once, though cupsTaken counts each loss.
        if (_everStacked.insert(key).second && key != _startingCup) ++_current.cupsCollected;
        int32_t value = cup->OnGetMoney();
        // Counts rises, not amounts: values of 5, 8, 8, 7 and 9 make 2 raises. Values are kept
        // when a cup leaves, so a returning cup is compared with what it was last worth.
        auto last = _lastValues.find(key);
        if (last != _lastValues.end() && value > last->second) ++_current.valueRaises;
        _lastValues[key] = value;
    }
    // A cup in the last frame's stack but not in this one was taken: A, B, C followed by A, C, D
    // counts B. The frame that reaches the finish is already excluded, because _atFinish was set
    // above.
    if (!_atFinish)
        for (const void* key : _lastStack)
            if (std::find(now.begin(), now.end(), key) == now.end()) ++_current.cupsTaken;
    _lastStack = std::move(now);
}

void AutoplaySession::EndLevel(std::string result) {
    _current.result = std::move(result);
    _current.money = _counter ? _counter->GetCurrentAmount() : 0;
    _current.goldStored = CurrencySaveController::GetCurrentAmount(CurrencyType::Gold, 0);
    _current.frames = _phaseFrames;
    _results.push_back(_current);
    if (onLevelDone) onLevelDone(_results.back());
    _bot.Release();
    // Leaving Playing also shuts the event handlers, so gold paid after this point is not added to
    // the stored result.
    _phase = Phase::Claiming;
    _phaseFrames = 0;
}

// Adds exactly one result when a session is cut short. During a level, EndLevel keeps the tallies
// so far, and the phase it sets is replaced by Finished below. Otherwise there is no level to
// report, so a fresh record carries just the saved level number, the reason and the frames spent
// in the phase.
void AutoplaySession::Stop(std::string result) {
    Engine::Log::Error("Autoplay: stopped (" + result + ") after " + std::to_string(_totalFrames) +
                       " frames");
    if (_phase == Phase::Playing) {
        EndLevel(result);
    } else if (_phase == Phase::WaitMenu || _phase == Phase::Claiming) {
        AutoplayLevelResult r;
        r.level = LevelSaveData::GetLevel();
        r.result = std::move(result);
        r.frames = _phaseFrames;
        _results.push_back(r);
        if (onLevelDone) onLevelDone(_results.back());
    }
    _bot.Release();
    _phase = Phase::Finished;
    _done = true;
}

// ---------------------------------------------------------------- the command

int RunAutoplay(Engine::GameLoop& loop, int levels, const std::function<void(const std::string&)>& printLine,
                const FrameDriver& run, const std::function<void(const std::string&)>& onRequest) {
    if (levels <= 0) {
        Engine::Log::Error("Autoplay: the number of levels must be at least 1 (got " +
                           std::to_string(levels) + ")");
        // Bad input returns 2, which keeps it apart from 1, the code for levels that were not won.
        return 2;
    }
    AutoplaySession::Settings settings;
    settings.levels = levels;
    AutoplaySession session(loop.GetScene(), settings);
    session.onLevelDone = [&printLine](const AutoplayLevelResult& r) { printLine(r.ToJson()); };
    session.onRequest = onRequest;
    // Copies of the hooks are kept both to call them ahead of the session's own step and to put
    // them back later.
    auto before = loop.beforeFrame;
    auto after = loop.afterFrame;
    loop.beforeFrame = [&session, before](int64_t frame) {
        if (before) before(frame);
        session.BeforeFrame();
    };
    loop.afterFrame = [&session, after](int64_t frame) {
        if (after) after(frame);
        session.AfterFrame();
    };
    auto keepGoing = [&session] { return !session.Done(); };
    if (run)
        run(loop, keepGoing);
    else
        Engine::RunHeadless(loop, -1, keepGoing);
    // The installed hooks refer to the local session, so they must be gone before it is destroyed.
    loop.beforeFrame = before;
    loop.afterFrame = after;
    // A driver that returns early with levels still missing gives 1, even if every level played so
    // far was won.
    return session.AllSucceeded() ? 0 : 1;
}

// Start and menu requests are dropped silently while there is no GameManager.
void PlayRequest(const std::string& request) {
    GameManager* manager = GameManager::Instance();
    if (request == "start") {
        if (manager) manager->CheckConnectionAndStartGameplay();
    } else if (request == "menu") {
        if (manager) manager->ReturnMenu();
    } else if (request == "dismiss") {
        MenuReturnPrompts::Dismiss();
    } else {
        Engine::Log::Error("Replay: no such request \"" + request + "\"; it is skipped");
    }
}

void ReplayAndReport(Engine::GameLoop& loop, const Engine::Replay& replay,
                     const std::function<void(const AutoplayLevelResult&)>& onLevelDone) {
    AutoplaySession::Settings watch;
    watch.observeOnly = true;
    // With no reachable level count, the observer does not finish by itself and the replay decides
    // the end. The session's timeouts still apply: after one, it reports nothing more while the
    // replay runs on.
    watch.levels = std::numeric_limits<int>::max();
    AutoplaySession observer(loop.GetScene(), watch);
    observer.onLevelDone = onLevelDone;
    auto before = loop.beforeFrame;
    auto after = loop.afterFrame;
    loop.beforeFrame = [&](int64_t frame) {
        if (before) before(frame);
        observer.BeforeFrame();
    };
    loop.afterFrame = [&](int64_t frame) {
        if (after) after(frame);
        observer.AfterFrame();
    };
    Engine::RunReplay(loop, replay, [&observer](const std::string& request) {
        // The level begins at its start request, as in the recorded run.
        if (request == "start") observer.NoteStartRequest();
        PlayRequest(request);
    });
    loop.beforeFrame = before;
    loop.afterFrame = after;
}

} // namespace Game
