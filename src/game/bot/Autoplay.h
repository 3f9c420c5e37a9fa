// Autoplay: the whole flow of N levels played by the bot, as a player would: in the menu it asks
// to start, the bot plays, the finish pays out, and on the success screen it goes back to the
// menu after a short wait (as a player pressing claim would). One result per level, printed by
// `--autoplay N` as one JSON line.
//
// The session only asks what a player could ask (the start request, ReturnMenu, leaving a prompt
// of the menu return once it can be left) and feeds the finger; the game's own launch (intro,
// loading) is left to whoever drives the loop.
#pragma once

#include "game/bot/AutoplayBot.h"
#include "game/economy/CurrencyController.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Replay.h"
#include "platform/core/Scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

struct AutoplayLevelResult {
    int32_t level = 0;     // the saved level number that was played
    int32_t levelId = 0;   // the definition behind it
    std::string result;    // "success", "fail", "timeout", "no-connection"
    int cupsCollected = 0; // cups picked up from the track (the starting cup not counted)
    int cupsAtFinish = 0;  // cups in the stack at the finish's start line
    int cupsTaken = 0;     // cups that left the stack before the finish (obstacles)
    // Cups obstacles took out of the stack, by obstacle kind (Obstacle::ObstacleType order:
    // destroyer, cutter, gravity, hand, sell). A cup knocked off and picked up again counts each
    // time it is lost.
    std::array<int, 5> cupsLost{};
    int valueRaises = 0;    // times a stacked cup's value went up (gates)
    int32_t money = 0;      // the in-level counter when the level was won
    int32_t boardTotal = 0; // the total the board announced (UpdateGoldCount)
    int32_t gold = 0;       // gold paid at the board
    int32_t goldStored = 0; // "GoldCurrency" after the payout
    int64_t frames = 0;     // frames from the start request to the result
    int64_t runFrames = 0;  // frames from the start request to the finish's start line
    // The longest run of frames, before the finish's start line, that the runner spent in the
    // middle lane (nearer the centre line than the side lanes): the hands-off line.
    int64_t longestMiddleFrames = 0;

    std::string ToJson() const;
};

class AutoplaySession {
public:
    struct Settings {
        int levels = 1;
        int startDelayFrames = 30; // in the menu before pressing start
        int claimDelayFrames = 90; // on the success screen before going back
        // Looking at a prompt over the menu (the leaderboard's climb) before leaving it, once
        // it can be left.
        int promptDelayFrames = 30;
        int64_t levelTimeoutFrames = 60 * 240;
        int64_t menuTimeoutFrames = 60 * 120; // to reach the menu at all
        AutoplayBot::Settings bot;
        // Only watch and report levels someone else plays (a replay): no finger, no requests. A
        // level begins at NoteStartRequest, or when play starts.
        bool observeOnly = false;
    };

    AutoplaySession(Engine::Scene& scene, Settings settings);
    ~AutoplaySession();
    AutoplaySession(const AutoplaySession&) = delete;
    AutoplaySession& operator=(const AutoplaySession&) = delete;

    // Around each frame: before feeds the finger and asks for the flow's next step; after reads
    // the outcome.
    void BeforeFrame();
    void AfterFrame();

    bool Done() const { return _done; }
    bool AllSucceeded() const;
    const std::vector<AutoplayLevelResult>& Results() const { return _results; }
    // Called as each level's result is known.
    std::function<void(const AutoplayLevelResult&)> onLevelDone;
    // Called as the session asks something of the game without the finger, just before it asks:
    // "start" (the start request), "menu" (back to the menu), "dismiss" (a prompt over the menu).
    std::function<void(const std::string& request)> onRequest;
    // A start request made on the session's behalf (a replay): the level begins now.
    void NoteStartRequest();

    AutoplayBot& Bot() { return _bot; }

private:
    enum class Phase { WaitMenu, Playing, Claiming, Finished };

    void BeginLevel();
    void Request(const char* name);
    void ObservePlay();
    void EndLevel(std::string result);
    void Stop(std::string result);

    Engine::Scene& _scene;
    Settings _settings;
    AutoplayBot _bot;
    Phase _phase = Phase::WaitMenu;
    bool _done = false;
    int64_t _phaseFrames = 0;
    int64_t _totalFrames = 0;
    AutoplayLevelResult _current;
    std::vector<AutoplayLevelResult> _results;
    // Per level: cups seen in the stack and their last values.
    std::set<const void*> _everStacked;
    std::unordered_map<const void*, int32_t> _lastValues;
    std::vector<const void*> _lastStack;
    const void* _startingCup = nullptr;
    Engine::Ref<CurrencyController> _counter; // the in-level money
    int64_t _menuFrames = 0;
    int64_t _promptFrames = 0;
    bool _promptsPending = false; // back from a won level; its prompts have not all closed yet
    int64_t _offlineFrames = 0;
    int64_t _middleFrames = 0; // in the middle lane since the runner last left it
    bool _sawStack = false;
    bool _atFinish = false;
};

// Plays `levels` levels on the loop's scene (its hooks run as before around the bot's) and
// hands one JSON line per level to `printLine`. 0 when every level was won. `run` drives the frames
// until its predicate says stop (default: headless fixed steps).
using FrameDriver = std::function<void(Engine::GameLoop&, const std::function<bool()>& keepGoing)>;
// `onRequest` hears the session's requests (AutoplaySession::onRequest).
int RunAutoplay(Engine::GameLoop& loop, int levels, const std::function<void(const std::string&)>& printLine,
                const FrameDriver& run = nullptr,
                const std::function<void(const std::string&)>& onRequest = nullptr);

// Runs a request the session makes without the finger ("start", "menu", "dismiss"), as a replay
// plays the recorded ones; an unknown one is reported and skipped.
void PlayRequest(const std::string& request);

// Plays a recorded run on the loop's scene (Engine::RunReplay: its requests through PlayRequest)
// and reports each level it plays as RunAutoplay reports them, through an observe-only session.
void ReplayAndReport(Engine::GameLoop& loop, const Engine::Replay& replay,
                     const std::function<void(const AutoplayLevelResult&)>& onLevelDone);

} // namespace Game
