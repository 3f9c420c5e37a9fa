// The cup stack: the starting cup, joining by contact, the scale wave, the follow with lag,
// cutting, the collecting collider rule and the money label.
#include "../retention/UpgradeFixture.h"
#include "game/flow/CustomEvent.h"
#include "game/flow/EventManager.h"
#include "game/runner/StackerFixture.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"

#include <cmath>

using namespace Game;
using Engine::Vec3;
using Testing::LookSpec;

namespace {

// Runs a real Stacker in a small simulated scene and reads back its cup order, positions, money
// label and collecting collider after cups join or leave. A test builds a runner, lets frames pass
// so that it starts, changes the stack by contact, by a direct call or by an event, and then
// compares. Recording cups write their calls into the fixture's shared log where order and timing
// matter. Real cups are used where contact, movement or their own value matters. Tests that loop
// over cases destroy their runner at the end of each pass, since the gameplay controller refers to
// one stack at a time.
class StackTest : public Testing::StackerTest {
protected:
    // A stack of fake cups C1..Cn (C1 nearest the runner), joined in order.
    std::vector<Testing::RecordingCup*> FakeStack(Stacker& stack, int n) {
        std::vector<Testing::RecordingCup*> cups;
        for (int i = 1; i <= n; ++i) {
            // Cup i is worth i, so the total tells which cups are left: C1 and C2 give 1 + 2 = 3.
            cups.push_back(&FakeCup("C" + std::to_string(i), i));
            stack.Stack(*cups.back());
        }
        return cups;
    }
    static std::vector<std::string> Names(Stacker& stack) {
        std::vector<std::string> out;
        for (auto& ref : stack.Stacks())
            out.push_back(ref->Transform().Name());
        return out;
    }
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(StackTest, RegistersItselfAndStartsWithOneCupThatShowsItsValueOncePlayStarts) {
    Stacker& stack = MakeRunner(CupTemplate({LookSpec{.money = 10}}));
    // Checked before a frame has run: the stack registers while the runner is being built, not at
    // its first update.
    EXPECT_EQ(gameplayController->stacker.Get(), &stack);
    Frames(1);
    ASSERT_EQ(stack.Stacks().size(), 1u);
    Engine::SceneObject& cup = stack.Stacks()[0]->Transform();
    EXPECT_EQ(cup.Parent(), stack.StackHolder());
    EXPECT_FALSE(stack.playerStackableCollider->IsEnabled());
    // The cup takes its value only at its own first frame, after it joined.
    EXPECT_EQ(stack.MoneyLabel(), "$ 0");
    // More frames give the cup its value but do not refresh the label. The start of play does
    // that, which is why "$ 0" is expected once more here.
    Frames(2);
    EXPECT_EQ(stack.MoneyLabel(), "$ 0");
    EventManager::OnGameplayStarted();
    EXPECT_EQ(stack.MoneyLabel(), "$ 10");
    EXPECT_EQ(stack.stackerTotalMoney, 10);
}

TEST_F(StackTest, TheStartingCupsUpgradeAddsCupsOneSpacingApartAtLevelsZeroOneAndFive) {
    for (int level : {0, 1, 5}) {
        SCOPED_TRACE(level);
        // The save has to exist before the runner's first frame, because the stack adds its extra
        // cups then. The last field is the level: level 5 gives 1 + 5 = 6 cups, worth $ 60
        // together.
        Engine::Ref<Engine::SceneObject> upgrades(
            &Testing::MakeUpgradeSave(*scene, {{UpgradeInfo::Effect::StartingCups, 0, 1, level}})
                 .GetObject());
        Stacker& stack = MakeRunner(CupTemplate({LookSpec{.money = 10}}));
        Frames(1);
        ASSERT_EQ(stack.Stacks().size(), static_cast<size_t>(1 + level));
        for (size_t i = 1; i < stack.Stacks().size(); ++i) {
            // The runner faces yaw 0, so its heading is world z and each step between neighbours
            // must be exactly zOffset along that axis.
            Vec3 step =
                stack.Stacks()[i]->Transform().Position() - stack.Stacks()[i - 1]->Transform().Position();
            ExpectNear(step, Vec3(0, 0, stack.zOffset), 1e-3f);
        }
        EventManager::OnGameplayStarted();
        EXPECT_EQ(stack.stackerTotalMoney, 10 * (1 + level));
        // Both objects go before the next pass, which creates its own save and runner; a leftover
        // save would still hold the previous level.
        scene->DestroyImmediate(*runner);
        scene->DestroyImmediate(*upgrades);
    }
}

TEST_F(StackTest, StartingCupsBoughtWhileTheLevelWaitsJoinItButNotOncePlayHasStarted) {
    auto& upgrades = Testing::MakeUpgradeSave(*scene, {{UpgradeInfo::Effect::StartingCups, 0, 1, 0}});
    Stacker& stack = MakeRunner(CupTemplate({LookSpec{.money = 10}}));
    Frames(1);
    ASSERT_EQ(stack.Stacks().size(), 1u);
    // Each purchase adds its cup at once. The count is read with no frame in between: 1 + 2 = 3.
    upgrades.UpgradeSave(UpgradeItem::UpgradeType::Health);
    upgrades.UpgradeSave(UpgradeItem::UpgradeType::Health);
    EXPECT_EQ(stack.Stacks().size(), 3u);
    // The two new cups need a first frame to take their value. Without it the total at the start
    // of play would miss them and not reach 3 x 10.
    Frames(1);
    EventManager::OnGameplayStarted();
    EXPECT_EQ(stack.MoneyLabel(), "$ 30");
    upgrades.UpgradeSave(UpgradeItem::UpgradeType::Health);
    EXPECT_EQ(stack.Stacks().size(), 3u) << "a level in play keeps its stack";
}

TEST_F(StackTest, FirstCupSitsAboveBehindAndOneSpacingAheadOfTheHandInTheRunnersHeading) {
    // hand at local (0, 1, 0.5); the cup 0.5 above, 1.5 back, then 1.25 forward: local (0, 1.5, 0.25).
    struct Case {
        float yaw;
        Vec3 expected;
    };
    // One local offset, turned by the heading: at yaw 90 local forward becomes world +x, so (0,
    // 1.5, 0.25) turns into (0.25, 1.5, 0). An offset applied in world axes would pass the first
    // case and fail the other two.
    for (Case c : {Case{0, {0, 1.5f, 0.25f}}, Case{90, {0.25f, 1.5f, 0}}, Case{-90, {-0.25f, 1.5f, 0}}}) {
        SCOPED_TRACE(c.yaw);
        Stacker& stack = MakeRunner(CupTemplate(), Vec3(0.0f), c.yaw);
        Frames(1);
        ASSERT_EQ(stack.Stacks().size(), 1u);
        ExpectNear(stack.Stacks()[0]->Transform().Position(), c.expected);
        scene->DestroyImmediate(*runner);
    }
}

TEST_F(StackTest, ALooseCupTouchingTheCollectorJoinsAndOthersAreIgnored) {
    Stacker& stack = MakeRunner();
    Frames(1);
    EXPECT_TRUE(stack.playerStackableCollider->IsEnabled()) << "no cup yet";
    // In front of the collector: a cup, an object on the cup layer without a cup, a cup on another layer.
    StackableItem& cup = LooseCup({0, 1, 1.2f});
    // The collector fills x -0.5 to 0.5 and z 0.5 to 1.5, and both decoys have their centre inside
    // it. They are therefore refused for the missing cup component and the wrong layer, not for
    // lack of contact.
    Engine::SceneObject& notACup = scene->CreateObject("Crate", levelRoot);
    notACup.SetLayer(cupLayer);
    notACup.SetPosition({0.2f, 1, 1});
    notACup.AddComponent<Engine::BoxCollider>();
    StackableItem& wrongLayer = LooseCup({-0.2f, 1, 1}, {LookSpec{}}, "Decor");
    wrongLayer.GetObject().SetLayer(0);
    Frames(2);
    ASSERT_EQ(stack.Stacks().size(), 1u);
    EXPECT_EQ(stack.Stacks()[0].Get(), &cup);
    EXPECT_EQ(cup.GetObject().Parent(), stack.StackHolder());
    EXPECT_EQ(cup.GetObject().LocalRotation(), Engine::IdentityQuat());
    EXPECT_FALSE(stack.playerStackableCollider->IsEnabled());
    // Cups in the stack collect too: a cup just ahead of the first one joins through it.
    StackableItem& next = LooseCup(cup.GetObject().Position() + Vec3(0, 0, 0.5f), {LookSpec{}}, "Next");
    // The collector is off by now, so this contact has to come from the first cup's own collider.
    // Both boxes are 0.6 deep and their centres 0.5 apart, which leaves them overlapping by 0.1.
    Frames(2);
    EXPECT_EQ(stack.Stacks().size(), 2u);
    EXPECT_EQ(stack.GetStackIndex(next), 1);
}

TEST_F(StackTest, ACollectedCupSoundsAndItsPitchClimbsTheScaleAlongAStreak) {
    Stacker& stack = MakeRunner();
    Frames(1);
    std::vector<std::pair<AudioType, float>> sounds;
    // Takes the place of the audio service and records the kind and pitch of each request.
    AudioRequest::SetPlayer(this, [&](AudioType t, float pitch) { sounds.push_back({t, pitch}); });
    LooseCup({0, 1, 1.2f});
    Frames(2);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, AudioType::CupJoined);
    EXPECT_FLOAT_EQ(sounds[0].second, 1.0f);
    // Cups put in by code (the starting cups) are not collected: no sound.
    stack.Stack(FakeCup("Given"));
    EXPECT_EQ(sounds.size(), 1u);

    // Joins 0.3 s apart step up the major scale to the octave and stay there; a pause restarts.
    const float semitones[] = {0, 2, 4, 5, 7, 9, 11, 12, 12, 12};
    // A bare Stacker outside the scene is enough, because JoinPitch is given the time as an
    // argument. It remembers the previous join, so the order of these calls matters. The fifth
    // call, for example, is 7 semitones up: 2^(7/12), about 1.498.
    Stacker pitches;
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(pitches.JoinPitch(10.0 + 0.3 * i), std::exp2(semitones[i] / 12.0f), 1e-5f) << i;
    // The last join was at 10 + 0.3 x 9 = 12.7, so this one comes 0.01 s after the gap has run out
    // and starts again at 1. The next follows 0.29 s later, inside the gap, and takes the second
    // step.
    EXPECT_FLOAT_EQ(pitches.JoinPitch(12.71 + Stacker::kStreakGap), 1.0f);
    EXPECT_NEAR(pitches.JoinPitch(13.0 + Stacker::kStreakGap), std::exp2(2 / 12.0f), 1e-5f);
}

TEST_F(StackTest, StackingACupTwiceChangesNothing) {
    Stacker& stack = MakeRunner();
    Frames(1);
    auto& a = FakeCup("A", 4);
    stack.Stack(a);
    // The same cup again must be recognised: a second entry would make the label "$ 8".
    stack.Stack(a);
    EXPECT_EQ(stack.Stacks().size(), 1u);
    EXPECT_EQ(stack.MoneyLabel(), "$ 4");
    EXPECT_EQ(stack.GetStackIndex(a), 0);
    EXPECT_EQ(stack.GetStackIndex(FakeCup("B")), -1);
}

TEST_F(StackTest, TheScaleWaveRunsFromTheFarthestCupBackEvery50Milliseconds) {
    Stacker& stack = MakeRunner();
    Frames(1);
    auto cups = FakeStack(stack, 2);
    // Twenty frames are a third of a second. Clearing the log before the old waves end would mix
    // their lines with those of the wave under test.
    Frames(20); // the joins' own waves are over
    log.clear();
    stackTimes.clear();
    // Game time stands still between frames, so a punch made inside the Stack call carries exactly
    // this time.
    double joined = scene->GetTime().time;
    stack.Stack(FakeCup("C3"));
    Frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"C3 stacked", "C2 stacked", "C1 stacked"}));
    ASSERT_EQ(stackTimes.size(), 3u);
    const double frame = 1.0 / 60.0;
    EXPECT_NEAR(stackTimes[0], joined, 1e-9) << "the farthest cup punches at once";
    // 0.05 s is three frames of 1/60 s. Rounding in the summed time can push a step into the next
    // frame, hence the tolerance of one frame.
    EXPECT_NEAR(stackTimes[1] - stackTimes[0], 0.05, frame + 1e-6);
    EXPECT_NEAR(stackTimes[2] - stackTimes[1], 0.05, frame + 1e-6);
}

TEST_F(StackTest, TwoQuickJoinsRunTwoOverlappingWavesAndCupsLeavingStillGetTheirPunch) {
    Stacker& stack = MakeRunner();
    Frames(1);
    auto cups = FakeStack(stack, 2);
    Frames(20);
    log.clear();
    stack.Stack(FakeCup("C3")); // wave: C3 C2 C1
    Frames(1);
    stack.Stack(FakeCup("C4")); // wave: C4 C3 C2 C1, overlapping the first
    stack.Unstack(*cups[1]);    // C2..C4 leave; both waves work on their snapshots
    Frames(30);
    // Compares whole lines, so the "unstacked" lines written by the cut are not counted. C1 to C3
    // were in the stack for both waves and are punched twice; C4 joined for the second and is
    // punched once.
    auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    EXPECT_EQ(count("C1 stacked"), 2);
    EXPECT_EQ(count("C2 stacked"), 2);
    EXPECT_EQ(count("C3 stacked"), 2);
    EXPECT_EQ(count("C4 stacked"), 1);
}

TEST_F(StackTest, CupsFollowWithLagAndSettleOneSpacingApart) {
    Stacker& stack = MakeRunner();
    Frames(1);
    std::vector<StackableItem*> cups;
    for (int i = 0; i < 4; ++i) {
        // The cups start well to the side, at x = 5 to 8, so ending up in line shows that the
        // stack moved them.
        cups.push_back(&LooseCup({5.0f + i, 0, 0}, {LookSpec{}}, "Cup" + std::to_string(i)));
        stack.Stack(*cups.back());
    }
    Frames(1);
    Vec3 first = stack.FirstCupPosition();
    ExpectNear(cups[0]->GetObject().Position(), first);
    // The first cup was in place after one frame; the others close part of their gap each frame.
    // At a quarter per frame, 120 frames leave a remainder far below the tolerance.
    Frames(120);
    for (int i = 0; i < 4; ++i)
        ExpectNear(cups[i]->GetObject().Position(), first + Vec3(0, 0, 1.25f * i), 1e-3f);

    // The hand moves one unit sideways: the first cup follows at once, the next closes a quarter
    // (15 / 60) of its gap in one frame.
    stack.FollowTarget()->SetLocalPosition(stack.FollowTarget()->LocalPosition() + Vec3(1, 0, 0));
    Frames(1);
    EXPECT_NEAR(cups[0]->GetObject().Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(cups[1]->GetObject().Position().x, 0.25f, 1e-3f);
    // The lag grows along the stack: in the same frame the third cup must have moved less than the
    // second.
    EXPECT_LT(cups[2]->GetObject().Position().x, cups[1]->GetObject().Position().x);
}

TEST_F(StackTest, ACutTakesTheStruckCupAndEveryCupBeyondIt) {
    struct Case {
        int struck; // 1-based
        std::vector<std::string> stay;
        std::vector<std::string> leave;
    };
    const std::vector<Case> cases = {
        {3, {"C1", "C2"}, {"C3 unstacked", "C4 unstacked", "C5 unstacked"}},
        {5, {"C1", "C2", "C3", "C4"}, {"C5 unstacked"}},
        {1, {}, {"C1 unstacked", "C2 unstacked", "C3 unstacked", "C4 unstacked", "C5 unstacked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.struck);
        Stacker& stack = MakeRunner();
        Frames(1);
        auto cups = FakeStack(stack, 5);
        log.clear();
        // The cut arrives through the obstacle event and not by a direct call, so this also checks
        // that the stack listens to it. The log shows the order of leaving: the struck cup first,
        // then outward.
        CustomEvents::OnObstacleCollision().Invoke(cups[c.struck - 1]);
        EXPECT_EQ(Names(stack), c.stay);
        EXPECT_EQ(log, c.leave);
        // Adds up the cups nearer than the struck one: struck at 3 leaves 1 + 2 = 3, struck at 1
        // leaves nothing and the label reads "$ 0".
        int sum = 0;
        for (int i = 1; i < c.struck; ++i)
            sum += i;
        EXPECT_EQ(stack.MoneyLabel(), "$ " + std::to_string(sum));
        EXPECT_EQ(stack.playerStackableCollider->IsEnabled(), c.stay.empty());
        scene->DestroyImmediate(*runner);
        Frames(1);
    }
}

TEST_F(StackTest, CutsAtACupOutsideTheStackOrWhileDisabledChangeNothing) {
    Stacker& stack = MakeRunner();
    Frames(1);
    auto cups = FakeStack(stack, 3);
    log.clear();
    stack.Unstack(FakeCup("Stranger"));
    stack.SetEnabled(false);
    CustomEvents::OnObstacleCollision().Invoke(cups[0]);
    EXPECT_EQ(stack.Stacks().size(), 3u);
    EXPECT_TRUE(log.empty());
    // Enabling again must bring back the reaction to the event. The last cup is struck, so exactly
    // one leaves and two stay.
    stack.SetEnabled(true);
    CustomEvents::OnObstacleCollision().Invoke(cups[2]);
    EXPECT_EQ(stack.Stacks().size(), 2u);
}

TEST_F(StackTest, TheCollectingColliderIsOnExactlyWhileTheStackIsEmpty) {
    Stacker& stack = MakeRunner();
    Frames(1);
    Engine::Collider& collector = *stack.playerStackableCollider;
    EXPECT_TRUE(collector.IsEnabled());
    StackableItem& a = LooseCup({3, 0, 0}, {LookSpec{}}, "A");
    StackableItem& b = LooseCup({4, 0, 0}, {LookSpec{}}, "B");
    stack.Stack(a);
    EXPECT_FALSE(collector.IsEnabled());
    stack.Stack(b);
    // The calls go to the cups, not to the stack: a cup that leaves by being destroyed or sold has
    // to take itself out of the stack, and the collider must follow that route as well.
    a.OnUnstackedAndDestroy();
    EXPECT_FALSE(collector.IsEnabled()) << "one cup is left";
    b.OnUnstackedWithSellObstacle();
    EXPECT_TRUE(collector.IsEnabled());
    stack.Stack(LooseCup({5, 0, 0}));
    EXPECT_FALSE(collector.IsEnabled());
}

TEST_F(StackTest, AReplacedStackDoesNotClearTheNewOnesRegistration) {
    Stacker& old = MakeRunner();
    // MakeRunner overwrites the fixture's runner pointer, so the first one is kept here to be
    // destroyed later.
    Engine::SceneObject* oldRunner = runner;
    Stacker& fresh = MakeRunner();
    EXPECT_EQ(gameplayController->stacker.Get(), &fresh);
    scene->Destroy(*oldRunner);
    Frames(1);
    // On its way out the old stack may clear the registration only if it still points to itself.
    // Clearing it regardless would leave the new runner's stack unregistered.
    EXPECT_EQ(gameplayController->stacker.Get(), &fresh);
    (void)old;
    scene->Destroy(*runner);
    Frames(1);
    EXPECT_FALSE(gameplayController->stacker);
}

TEST_F(StackTest, AMissingStartingTemplateIsReportedAndTheRunnerStartsEmpty) {
    Stacker& stack = MakeRunner();
    Frames(1);
    // One error line that names the empty field; the stack then carries on without a cup and keeps
    // its collider on, so the runner can still collect.
    EXPECT_EQ(logs.Count(Engine::Log::Level::Error, "startingTemplate"), 1);
    EXPECT_TRUE(stack.Stacks().empty());
    EXPECT_TRUE(stack.playerStackableCollider->IsEnabled());
}

} // namespace
