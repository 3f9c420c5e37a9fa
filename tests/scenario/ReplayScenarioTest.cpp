// Replays of whole runs on the real content: a level the bot plays (with a player's mistakes, so
// obstacles and the random source matter) is recorded; played again from the recording it ends
// the same, to the frame: same gold, same cups, same frame count. The same recording with the
// finger moved plays another run, so the comparison can fail; another seed restarts the random
// source from it.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/economy/CurrencySaveController.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Replay.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "support/GameTest.h"

namespace {

using Game::AutoplayLevelResult;
using Game::AutoplaySession;

struct Played {
    std::vector<std::string> results; // one JSON line per level
    int64_t frames = 0;
    int32_t gold = 0;
    Engine::Replay replay;
};

class ReplayScenarioTest : public Testing::GameTest {
protected:
    // A fresh game: statics, fakes and stores as a new process would have them.
    void Fresh() {
        TearDown();
        SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    static int32_t Gold() {
        return Game::CurrencySaveController::GetCurrentAmount(
            Game::CurrencySaveController::CurrencyType::Gold, 0);
    }

    // The bot plays level `level` once, recorded.
    Played Record(int32_t level, uint64_t seed) {
        Fresh();
        prefs->SetInt("Level", level);
        Engine::Random::Seed(seed);
        Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2026, 12, 24, 10, 0, 0));
        Engine::ReplayRecorder recorder(seed);
        Played run;
        {
            auto game = Game::CreateGameScene();
            Engine::GameLoop loop(*game);
            loop.recorder = &recorder;
            AutoplaySession::Settings settings;
            settings.levels = 1;
            settings.bot.skill = 0.5f;
            settings.bot.seed = 3;
            AutoplaySession session(*game, settings);
            session.onLevelDone = [&](const AutoplayLevelResult& r) { run.results.push_back(r.ToJson()); };
            session.onRequest = [&](const std::string& r) { recorder.AddRequest(r); };
            loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
            loop.afterFrame = [&](int64_t) {
                Game::DriveLaunchWithoutPanels(*game);
                session.AfterFrame();
            };
            Engine::RunHeadless(loop, 60 * 120, [&] { return !session.Done(); });
            loop.recorder = nullptr;
            run.frames = game->FrameCount();
            run.gold = Gold();
        }
        run.replay = recorder.Current();
        return run;
    }

    // The recording played again, watched as --touch-script watches it.
    Played Replay(const Engine::Replay& replay) {
        Fresh();
        Engine::StartReplay(replay);
        Played run;
        auto game = Game::CreateGameScene();
        Engine::GameLoop loop(*game);
        loop.afterFrame = [&](int64_t) { Game::DriveLaunchWithoutPanels(*game); };
        Game::ReplayAndReport(loop, replay,
                              [&](const AutoplayLevelResult& r) { run.results.push_back(r.ToJson()); });
        run.frames = game->FrameCount();
        run.gold = Gold();
        return run;
    }
};

TEST_F(ReplayScenarioTest, ARecordedRunPlaysAgainToTheSameEndAndAnotherSeedOrTrackDoesNot) {
    Engine::LogCapture quiet(true);
    Played recorded = Record(3, 11);
    ASSERT_EQ(recorded.results.size(), 1u);
    ASSERT_NE(recorded.results[0].find("\"success\""), std::string::npos) << recorded.results[0];
    ASSERT_GT(recorded.replay.touches.Entries().size(), 10u) << "the bot steered";
    ASSERT_EQ(recorded.replay.frames, recorded.frames);

    // Through the file's text, as --record writes it and --touch-script reads it.
    auto read = Engine::Replay::Parse(recorded.replay.ToText());
    ASSERT_TRUE(read);
    Played again = Replay(*read);
    EXPECT_EQ(again.results, recorded.results);
    EXPECT_EQ(again.frames, recorded.frames);
    EXPECT_EQ(again.gold, recorded.gold);

    // The seed is part of the run: a replay restarts the random source from it. (What the random
    // source drives in this level, the scatter of lost cups and coins, need not change the result.)
    Engine::Replay otherSeed = *read;
    otherSeed.seed += 1;
    Engine::StartReplay(*read);
    uint32_t drawn = Engine::Random::NextUInt();
    Engine::StartReplay(otherSeed);
    EXPECT_EQ(Engine::Random::CurrentSeed(), otherSeed.seed);
    EXPECT_NE(Engine::Random::NextUInt(), drawn);

    Engine::Replay otherTrack = *read;
    Engine::TouchScript moved;
    for (const auto& e : read->touches.Entries())
        moved.Add(e.frame, e.action,
                  e.position + Engine::Vec2(e.action == Engine::TouchScript::Action::Move ? 40 : 0, 0));
    otherTrack.touches = moved;
    Played steeredElsewhere = Replay(otherTrack);
    EXPECT_NE(steeredElsewhere.results, recorded.results) << "the finger is part of the run";
}

} // namespace
