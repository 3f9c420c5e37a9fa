// Obstacles: each of the five kinds, cups in the stack and lying loose, the hand's side and its
// one cup, the sell counter's payment and slide; the feedback of a cup lost.
#include "game/runner/Obstacle.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/ObjectPool.h"
#include "game/economy/ParticlePool.h"
#include "game/runner/AutoAnimation.h"
#include "game/runner/PlayFeedback.h"
#include "game/runner/StackerFixture.h"
#include "game/services/AudioRequest.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"

using namespace Game;
using Engine::Vec3;
using Testing::LookSpec;

namespace {

// One payment event as the listener received it, kept so that a test can check several sales after
// they have all happened.
struct Earning {
    CurrencyType type;
    Vec3 position;
    int32_t coins;
    int32_t amount;
};

// Most tests here hand a cup straight to the obstacle through OnTriggerEnter or HandleObstacle, so
// the result does not depend on where things stand. The exception is the passing stack, where the
// scene has to find the contact itself.
class ObstacleTest : public Testing::StackerTest {
protected:
    void SetUp() override {
        StackerTest::SetUp();
        // The event is static, so this gathers payments from whichever obstacle makes them. A test
        // that loops over several sales has to clear `earnings` between cases, or its indexes
        // would point at older payments.
        CurrencyManager::CurrencyEarnedWorldPosition().Add(
            this, [this](CurrencyType t, Vec3 p, int32_t c, int32_t a) {
                earnings.push_back({t, p, c, a});
            });
    }
    // An obstacle on the track; `parent` (default the level) stands on the centre line.
    Obstacle& MakeObstacle(Obstacle::ObstacleType type, Vec3 localPosition,
                           Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& o = scene->CreateObject(Engine::EnumToString(type), parent ? parent : levelRoot);
        o.SetLayer(Engine::Layers::NameToLayer("Obstacle"));
        o.SetLocalPosition(localPosition);
        o.AddComponent<Engine::BoxCollider>().size = Vec3(1.0f);
        Obstacle& obstacle = o.AddComponent<Obstacle>();
        obstacle.obstacleType = type;
        // Only a hand needs these two: a palm half a unit above its origin, to which the caught
        // cup is parented, and an AutoAnimation, which a catch is expected to switch off.
        if (type == Obstacle::ObstacleType::Hand) {
            Engine::SceneObject& point = scene->CreateObject("Palm", &o);
            point.SetLocalPosition({0, 0.5f, 0});
            obstacle.parentPoint = &point;
            o.AddComponent<AutoAnimation>();
        }
        return obstacle;
    }
    // A runner with cups worth 1..n (C1 nearest), settled.
    Stacker& StackOf(int n) {
        // Each call appends to `cups`, so a test that calls this more than once must clear the
        // list first; otherwise cups[0] would still be a cup of the earlier runner. The money adds
        // up to 1 + 2 + ... + n, for example $15 for five cups.
        Stacker& stack = MakeRunner();
        Frames(1);
        for (int i = 1; i <= n; ++i) {
            cups.push_back(&LooseCup({0, -5, 0}, {LookSpec{.money = i}}, "C" + std::to_string(i)));
            stack.Stack(*cups.back());
        }
        Frames(60);
        return stack;
    }
    // Lists the cups in stack order, nearest to the runner first, so a comparison checks both
    // which cups are left and their order.
    static std::vector<std::string> Names(Stacker& stack) {
        std::vector<std::string> out;
        for (auto& ref : stack.Stacks())
            out.push_back(ref->Transform().Name());
        return out;
    }
    // Filled by StackOf and zero-based: cups[0] is C1, worth 1. A cup stays listed after an
    // obstacle has taken it, which lets a test look at what became of it.
    std::vector<StackableItem*> cups;
    std::vector<Earning> earnings;
};

// Each case gets its own runner, three cups and obstacle, makes one contact, then compares the
// cups left, the event, the sound and the money label, all without running another frame.
TEST_F(ObstacleTest, EachTakingKindTakesTheCupsItShould) {
    struct Case {
        Obstacle::ObstacleType type;
        int touched; // 1-based
        std::vector<std::string> stay;
        AudioType sound; // a loss, or the sale's cash-in
    };
    using T = Obstacle::ObstacleType;
    using A = AudioType;
    // A cutter takes the touched cup and everything farther out, so touching C2 leaves only C1,
    // while touching C3 costs just that one. The other kinds take the touched cup alone, and the
    // cups beyond it stay in the stack.
    const std::vector<Case> cases = {
        {T::Destroyer, 2, {"C1", "C3"}, A::CupLost}, {T::GravityDown, 3, {"C1", "C2"}, A::CupLost},
        {T::Hand, 1, {"C2", "C3"}, A::CupLost},      {T::Sell, 2, {"C1", "C3"}, A::CashIn},
        {T::Cutter, 2, {"C1"}, A::CupLost},          {T::Cutter, 3, {"C1", "C2"}, A::CupLost},
    };
    // Collects every sound asked for during a contact. Comparing the whole list shows that a
    // cutter taking two cups still plays one sound, not one per cup.
    std::vector<AudioType> sounds;
    AudioRequest::SetPlayer(this, [&](AudioType t, float) { sounds.push_back(t); });
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::EnumToString(c.type) + " " + std::to_string(c.touched));
        cups.clear();
        sounds.clear();
        Stacker& stack = StackOf(3);
        Obstacle& obstacle = MakeObstacle(c.type, {2, 0, 30});
        std::vector<std::pair<Obstacle::ObstacleType, int>> taken;
        // The listener writes to `taken`, which lives for one pass of the loop, so it is removed
        // right after the contact, before that variable goes away.
        Obstacle::CupsTaken().Add(this, [&](Obstacle::ObstacleType t, int n) { taken.emplace_back(t, n); });
        obstacle.OnTriggerEnter(*cups[c.touched - 1]->GetCollider());
        Obstacle::CupsTaken().Remove(this);
        EXPECT_EQ(Names(stack), c.stay);
        // Its kind and the cups it took out of the stack, once.
        EXPECT_EQ(taken, (std::vector<std::pair<Obstacle::ObstacleType, int>>{
                             {c.type, 3 - static_cast<int>(c.stay.size())}}));
        EXPECT_EQ(sounds, std::vector<AudioType>{c.sound});
        int sum = 0;
        // The digit in a cup's name is also its money, so the expected total comes from the names:
        // C1 and C3 give 1 + 3, shown as "$ 4". This works only while the names have a single
        // digit.
        for (const std::string& name : c.stay)
            sum += name[1] - '0';
        EXPECT_EQ(stack.MoneyLabel(), "$ " + std::to_string(sum));
        // Runner and obstacle both go before the next case builds its own, so that no earlier
        // collider or stack can take part in it.
        scene->DestroyImmediate(*runner);
        scene->DestroyImmediate(obstacle.GetObject());
    }
}

// The obstacle still removes a loose cup, which is inactive as soon as the call returns, but
// CupsTaken counts only cups that leave a stack and so must stay silent.
TEST_F(ObstacleTest, ALooseCupTakenIsNoCupTakenFromTheStack) {
    Stacker& stack = StackOf(2);
    StackableItem& loose = LooseCup({0, 0, 40}, {LookSpec{.money = 5}}, "Loose");
    Frames(1);
    int events = 0;
    Obstacle::CupsTaken().Add(this, [&](Obstacle::ObstacleType, int) { ++events; });
    MakeObstacle(Obstacle::ObstacleType::Destroyer, {0, 0, 40}).OnTriggerEnter(*loose.GetCollider());
    Obstacle::CupsTaken().Remove(this);
    EXPECT_FALSE(loose.GetObject().ActiveSelf());
    EXPECT_EQ(stack.Stacks().size(), 2u);
    EXPECT_EQ(events, 0);
}

// Covers both halves of the filter: a real cup on the wrong layer, and an object on the right
// layer that is no cup. Either check alone would let one of them through.
TEST_F(ObstacleTest, OnlyCupsOnTheCupLayerAreTaken) {
    Stacker& stack = StackOf(2);
    Obstacle& obstacle = MakeObstacle(Obstacle::ObstacleType::Destroyer, {0, 0, 30});
    // Nothing but the layer changes; the object is still a stacked cup with its collider, so the
    // layer alone has to turn it away.
    cups[0]->GetObject().SetLayer(0);
    obstacle.OnTriggerEnter(*cups[0]->GetCollider());
    // The opposite case: the layer matches, but the box has no StackableItem, and the obstacle has
    // to cope with finding none.
    Engine::SceneObject& crate = scene->CreateObject("Crate", levelRoot);
    crate.SetLayer(cupLayer);
    obstacle.OnTriggerEnter(crate.AddComponent<Engine::BoxCollider>());
    EXPECT_EQ(stack.Stacks().size(), 2u);
}

TEST_F(ObstacleTest, AHandCarriesItsOneCupOffToItsOwnSide) {
    struct Case {
        float x;
        float leaveTo;
    };
    // The hand leaves to a fixed x of 7 or -7, not by a fixed distance: from 2 it goes to 7, and
    // from 0 all the way to -7. A hand exactly on the centre line counts as standing on the
    // negative side.
    for (Case c : {Case{2, 7}, Case{-2, -7}, Case{0, -7}}) {
        SCOPED_TRACE(c.x);
        cups.clear();
        Stacker& stack = StackOf(2);
        Obstacle& hand = MakeObstacle(Obstacle::ObstacleType::Hand, {c.x, 0, 30});
        hand.OnTriggerEnter(*cups[1]->GetCollider());
        // These hold at once, before any frame runs: the cup already belongs to the palm, and the
        // hand's collider is off, which is what keeps it from catching a second cup.
        EXPECT_EQ(cups[1]->GetObject().Parent(), hand.parentPoint.Get());
        EXPECT_FALSE(hand.GetObject().GetComponent<Engine::Collider>()->IsEnabled());
        EXPECT_FALSE(hand.GetObject().GetComponent<AutoAnimation>()->isEnabled);
        Frames(61);
        EXPECT_NEAR(glm::length(cups[1]->GetObject().LocalPosition()), 0.0f, 1e-4f)
            << "in the palm after 1 s";
        // Together with the 61 frames above this makes about five seconds, enough for the hand to
        // finish leaving. Its z must still be 30, since it moves only sideways.
        Frames(4 * 60);
        EXPECT_NEAR(hand.GetObject().Position().x, c.leaveTo, 1e-4f);
        EXPECT_NEAR(hand.GetObject().Position().z, 30.0f, 1e-4f);
        EXPECT_EQ(stack.Stacks().size(), 1u);
        scene->DestroyImmediate(*runner);
        scene->DestroyImmediate(hand.GetObject());
    }
}

// Here the runner really drives through the hand, so the contacts come from the scene. C3 arrives
// first and is taken; C2 and C1 then pass the same spot and must be left alone.
TEST_F(ObstacleTest, AHandTakesOneCupAndIgnoresTheRestOfAPassingStack) {
    Stacker& stack = StackOf(3);
    MakeObstacle(Obstacle::ObstacleType::Hand, {0, 1.5f, 8});
    for (int frame = 0; frame < 240; ++frame) {
        // 4/60 of a unit per frame over 240 frames carries the runner 16 units, twice the hand's z
        // of 8, so the whole stack gets past it.
        runner->SetPosition(runner->Position() + Vec3(0, 0, 4.0f / 60.0f));
        Frames(1);
    }
    EXPECT_EQ(Names(stack), (std::vector<std::string>{"C1", "C2"})) << "the farthest cup reaches it first";
}

TEST_F(ObstacleTest, AHandOnATurnedStretchLeavesAlongTheTrackSideways) {
    Engine::SceneObject& anchor = scene->CreateObject("Stretch", levelRoot);
    // With this turn, local x of 2 puts the hand at world z 10 - 2 = 8. Leaving to local x of 7
    // ends at 10 - 7 = 3, while world x stays 10. A hand that moved in world axes would fail both
    // checks.
    anchor.SetPose({10, 0, 10}, Engine::EulerToQuat({0, 90, 0})); // the track heads +x here
    Stacker& stack = StackOf(1);
    Obstacle& hand = MakeObstacle(Obstacle::ObstacleType::Hand, {2, 0, 0}, &anchor);
    hand.HandleObstacle(*cups[0]);
    Frames(6 * 60);
    // Local x of a stretch heading +x is world -z.
    EXPECT_NEAR(hand.GetObject().Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(hand.GetObject().Position().z, 3.0f, 1e-4f);
    EXPECT_TRUE(stack.Stacks().empty());
}

TEST_F(ObstacleTest, ASellCounterPaysEachCupWithOneCoinAndSlidesItAwayFromItsSide) {
    struct Case {
        float x;
        float slideZ;
    };
    // The slide runs along the counter's own z, and its direction depends on the side: -5 for a
    // counter at positive x, 5 otherwise, the centre line included.
    for (Case c : {Case{2, -5}, Case{-2, 5}, Case{0, 5}}) {
        SCOPED_TRACE(c.x);
        cups.clear();
        earnings.clear();
        Stacker& stack = StackOf(3);
        Obstacle& counter = MakeObstacle(Obstacle::ObstacleType::Sell, {c.x, 0, 30});
        // Read before the contact, because the sale moves the cup under the counter, and the event
        // has to report where the cup was when it was sold.
        Vec3 at = cups[2]->GetObject().Position();
        counter.OnTriggerEnter(*cups[2]->GetCollider());
        // Unlike a hand, the counter goes on taking cups. They are touched from the far end, so
        // the payments come as 3 and then 2, each with a single coin whatever the cup is worth.
        counter.OnTriggerEnter(*cups[1]->GetCollider());
        ASSERT_EQ(earnings.size(), 2u);
        EXPECT_EQ(earnings[0].type, CurrencyType::InGameCurrency);
        EXPECT_EQ(earnings[0].coins, 1);
        EXPECT_EQ(earnings[0].amount, 3);
        EXPECT_EQ(earnings[1].amount, 2);
        EXPECT_NEAR(glm::length(earnings[0].position - at), 0.0f, 1e-4f);
        EXPECT_EQ(Names(stack), (std::vector<std::string>{"C1"}));
        Engine::SceneObject& sold = cups[2]->GetObject();
        EXPECT_EQ(sold.Parent(), &counter.GetObject());
        Frames(3); // the 0.05 s lift
        EXPECT_NEAR(sold.LocalPosition().y, 0.65f, 1e-4f);
        EXPECT_NEAR(sold.LocalPosition().z, 0.0f, 1e-4f);
        // This is frame 122, about 2.03 s after the sale, and the cup is still on show. Two frames
        // later it has reached the end of its slide and is switched off.
        Frames(119);
        EXPECT_TRUE(sold.ActiveSelf());
        Frames(2);
        EXPECT_NEAR(sold.LocalPosition().z, c.slideZ, 1e-4f);
        EXPECT_FALSE(sold.ActiveSelf());
        scene->DestroyImmediate(*runner);
        scene->DestroyImmediate(counter.GetObject());
    }
}

TEST_F(ObstacleTest, ALooseCupIsHandledTheSameWayAndTheStackTotalStays) {
    Stacker& stack = StackOf(2);
    StackableItem& loose = LooseCup({5, 0, 40}, {LookSpec{.money = 9}}, "Loose");
    Frames(1);
    MakeObstacle(Obstacle::ObstacleType::Sell, {5, 0, 40}).HandleObstacle(loose);
    // The cutter meets the cup that was just sold. There must still be one payment, and the stack
    // keeps its 1 + 2 = 3 dollars.
    MakeObstacle(Obstacle::ObstacleType::Cutter, {5, 0, 40}).HandleObstacle(loose);
    ASSERT_EQ(earnings.size(), 1u);
    EXPECT_EQ(earnings[0].amount, 9);
    EXPECT_EQ(stack.Stacks().size(), 2u);
    EXPECT_EQ(stack.MoneyLabel(), "$ 3");
}

// ---------------------------------------------------------------- loss feedback

class LossFeedbackTest : public ObstacleTest {
protected:
    // Builds a small feedback tree in code: a PlayFeedback root with a pool of bursts and a pool
    // of popups below it, each filled from a one-object template, so the tests need no content
    // files for it.
    void SetUp() override {
        ObstacleTest::SetUp();
        std::vector<std::unique_ptr<Engine::SceneObject>> burst;
        burst.push_back(std::make_unique<Engine::SceneObject>("Burst"));
        burst.back()->AddComponent<Engine::ParticleSystem>();
        burstTemplate = Engine::Template::FromObjects("Feedback/TestBurst", std::move(burst));
        std::vector<std::unique_ptr<Engine::SceneObject>> popup;
        popup.push_back(std::make_unique<Engine::SceneObject>("Popup"));
        popup.back()->AddComponent<Engine::TextMesh>();
        popupTemplate = Engine::Template::FromObjects("Feedback/TestPopup", std::move(popup));

        Engine::SceneObject& root = scene->CreateObject("PlayFeedback");
        // The root stays inactive until sizes, templates and references are all set, so that
        // nothing below it is active with half of its fields filled in.
        root.SetActive(false);
        feedback = &root.AddComponent<PlayFeedback>();
        Engine::SceneObject& bursts = scene->CreateObject("Bursts", &root);
        lossBursts = &bursts.AddComponent<ParticlePool>();
        lossBursts->poolSize = 8;
        lossBursts->poolObject.asset = burstTemplate;
        Engine::SceneObject& popups = scene->CreateObject("Popups", &root);
        popups.SetActive(true);
        // The local `popups` hides the member of the same name, so the member has to be reached
        // through `this`.
        this->popups = &popups.AddComponent<ObjectPool>();
        this->popups->poolSize = 2;
        this->popups->poolObject.asset = popupTemplate;
        feedback->lossBurst = lossBursts;
        feedback->lossPopup = this->popups;
        root.SetActive(true);
    }
    int LightHaptics() const {
        return static_cast<int>(std::count(haptics->Played().begin(), haptics->Played().end(),
                                           Engine::Haptics::Feedback::LightImpact));
    }
    // The texts of the popups showing now.
    std::vector<std::string> Popups() {
        std::vector<std::string> out;
        // The name check keeps other text in the scene out of the result; it relies on the pooled
        // copies being called "Popup" like the template's object.
        for (auto* text : scene->FindComponents<Engine::TextMesh>())
            if (text->GetObject().Name() == "Popup") out.push_back(text->text);
        return out;
    }
    std::shared_ptr<Engine::Template> burstTemplate, popupTemplate;
    PlayFeedback* feedback = nullptr;
    ParticlePool* lossBursts = nullptr;
    ObjectPool* popups = nullptr;
};

// Every cup an obstacle takes from the stack bursts once; the cups lost in one hit make one
// popup of their money, one light haptic; a sold cup is no loss.
TEST_F(LossFeedbackTest, EachCupLostBurstsOnceAndEachHitShowsItsMoney) {
    struct Case {
        Obstacle::ObstacleType type;
        int touched; // 1-based, of cups worth 1..5
        int lost;
        const char* popup;
    };
    using T = Obstacle::ObstacleType;
    // The amount is the sum of the cups lost in that hit: the cutter at cup 3 of 5 takes 3 + 4 + 5
    // = 12. A sale loses none, so it has no popup text.
    const std::vector<Case> cases = {
        {T::Cutter, 3, 3, "-$12"}, {T::Destroyer, 2, 1, "-$2"}, {T::GravityDown, 5, 1, "-$5"},
        {T::Hand, 4, 1, "-$4"},    {T::Sell, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::EnumToString(c.type) + " " + std::to_string(c.touched));
        cups.clear();
        haptics->Clear();
        StackOf(5);
        // CupsLost and Hits keep counting through all the cases, so each case compares
        // differences. The haptics were cleared above and can be read directly.
        int lostBefore = feedback->CupsLost(), hitsBefore = feedback->Hits();
        int burstsBefore = lossBursts->Count();
        Obstacle& obstacle = MakeObstacle(c.type, {2, 0, 30});
        obstacle.HandleObstacle(*cups[c.touched - 1]);
        // Each burst taken lowers the pool's count, and this is read before any frame has run. The
        // totals, the haptic and the popup are checked only after one.
        EXPECT_EQ(burstsBefore - lossBursts->Count(), c.lost) << "one burst per cup, at once";
        Frames(1);
        EXPECT_EQ(feedback->CupsLost() - lostBefore, c.lost);
        EXPECT_EQ(feedback->Hits() - hitsBefore, c.lost > 0 ? 1 : 0);
        EXPECT_EQ(LightHaptics(), c.lost > 0 ? 1 : 0);
        if (c.popup) {
            EXPECT_EQ(Popups(), std::vector<std::string>{c.popup});
        } else {
            EXPECT_TRUE(Popups().empty());
        }
        // A later frame adds nothing.
        Frames(90);
        EXPECT_EQ(feedback->CupsLost() - lostBefore, c.lost);
        EXPECT_EQ(LightHaptics(), c.lost > 0 ? 1 : 0);
        EXPECT_TRUE(Popups().empty()) << "the popup is gone after its time";
        scene->DestroyImmediate(*runner);
        scene->DestroyImmediate(obstacle.GetObject());
    }
}

// A second loss within hitSeconds is more of the same hit: its popup counts up, no second shake
// or haptic. Vibration off silences the haptic and nothing else; a loose cup is nobody's loss.
TEST_F(LossFeedbackTest, LossesCloseTogetherAreOneHitAndVibrationOffIsSilent) {
    Stacker& stack = StackOf(4);
    GameManager::SetIsVibrationEnabled(false);
    // Takes the cups worth 3 and 4, hence "-$7". The destroyer a frame later adds the cup worth 2,
    // which turns the same popup into "-$9" and makes three cups lost in one hit.
    MakeObstacle(Obstacle::ObstacleType::Cutter, {0, 0, 30}).HandleObstacle(*cups[2]);
    Frames(1);
    EXPECT_EQ(Popups(), std::vector<std::string>{"-$7"});
    MakeObstacle(Obstacle::ObstacleType::Destroyer, {0, 0, 31}).HandleObstacle(*cups[1]);
    Frames(1);
    EXPECT_EQ(feedback->CupsLost(), 3);
    EXPECT_EQ(feedback->Hits(), 1);
    EXPECT_EQ(Popups(), std::vector<std::string>{"-$9"}) << "the same hit, counted up";
    EXPECT_EQ(LightHaptics(), 0);

    GameManager::SetIsVibrationEnabled(true);
    // Half a second without a loss ends the first hit, so the next cup starts a second one. With
    // vibration on again, that one gives the only haptic of the test.
    Frames(30);
    MakeObstacle(Obstacle::ObstacleType::Destroyer, {0, 0, 40}).HandleObstacle(*cups[0]);
    Frames(1);
    StackableItem& loose = LooseCup({5, 0, 40}, {LookSpec{.money = 9}}, "Loose");
    Frames(1);
    // Had this cup been counted, CupsLost would read 5 instead of 4.
    MakeObstacle(Obstacle::ObstacleType::Destroyer, {5, 0, 40}).HandleObstacle(loose);
    Frames(1);
    EXPECT_EQ(feedback->CupsLost(), 4) << "a loose cup an obstacle meets is no loss";
    EXPECT_EQ(feedback->Hits(), 2);
    EXPECT_EQ(LightHaptics(), 1);
    EXPECT_TRUE(stack.Stacks().empty());
}

} // namespace
