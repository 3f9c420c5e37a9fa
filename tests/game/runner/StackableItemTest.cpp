// A cup's own operations: its value, the join punch, the knock-off jump and every way of leaving
// the stack.
#include "../retention/UpgradeFixture.h"
#include "game/runner/StackerFixture.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"

#include <cmath>
#include <functional>

using namespace Game;
using Engine::Vec3;
using Testing::LookSpec;

namespace {

// Works on the cups themselves: tests call a cup's own operations with no obstacle involved, then
// look at both the cup and the stack it belonged to.
class CupTest : public Testing::StackerTest {
protected:
    // A runner with three real cups A, B, C (A nearest), settled in place and started.
    Stacker& ThreeCups() {
        Stacker& stack = MakeRunner();
        Frames(1);
        for (const char* name : {"A", "B", "C"}) {
            cups.push_back(&LooseCup({0, 0, 0}, {LookSpec{.money = 10}}, name));
            stack.Stack(*cups.back());
        }
        Frames(60);
        stack.GetTotalMoney();
        return stack;
    }
    // ThreeCups appends to this list, so a test that loops clears it first; cups[1] is then the
    // middle cup B.
    std::vector<StackableItem*> cups;
};

TEST_F(CupTest, TakesTheValueOfItsShownLookBeforeItsFirstFrame) {
    // The last argument picks the look that is shown: index 1 of 10, 20 and 40, hence 20. Until
    // the cup's first frame its value reads 0.
    auto tmpl = CupTemplate({LookSpec{.money = 10}, LookSpec{.money = 20}, LookSpec{.money = 40}}, 1);
    auto cup = scene->Instantiate(*tmpl, levelRoot);
    auto* item = cup->GetComponent<StackableItem>();
    EXPECT_EQ(item->OnGetMoney(), 0);
    Frames(1);
    EXPECT_EQ(item->OnGetMoney(), 20);
}

TEST_F(CupTest, TheCupValueUpgradeAddsItsPercentToEveryLookAtLevelsZeroOneAndFive) {
    struct Case {
        int level;
        int32_t first, second; // looks of 10 and 25 with +10 % per level, rounded to the nearest
    };
    // Level 1 turns 25 into 27.5, which becomes 28, and level 5 turns it into 37.5, which becomes
    // 38: halves go up. Cutting off the fraction would give 27 and 37.
    for (Case c : {Case{0, 10, 25}, Case{1, 11, 28}, Case{5, 15, 38}}) {
        SCOPED_TRACE(c.level);
        // Made before the cup, whose value is worked out in its first frame, and destroyed at the
        // end of the case so that two upgrade levels never exist together.
        Engine::Ref<Engine::SceneObject> upgrades(
            &Testing::MakeUpgradeSave(*scene, {{UpgradeInfo::Effect::CupValue, 0, 10, c.level}}).GetObject());
        auto tmpl = CupTemplate({LookSpec{.money = 10}, LookSpec{.money = 25}});
        auto cup = scene->Instantiate(*tmpl, levelRoot);
        auto* item = cup->GetComponent<StackableItem>();
        Frames(1);
        EXPECT_EQ(item->OnGetMoney(), c.first);
        // Moves the cup from the look of 10 to the look of 25; the upgrade has to apply to the new
        // look as well.
        item->ChangeCupPreview();
        item->RefreshMoney();
        EXPECT_EQ(item->OnGetMoney(), c.second);
        scene->DestroyImmediate(*cup);
        scene->DestroyImmediate(*upgrades);
    }
}

TEST_F(CupTest, ABadPreviewIndexIsReportedAndTheCupKeepsItsValue) {
    auto tmpl = CupTemplate({LookSpec{.money = 10}}, 0);
    // The template has a single look, so index 3 is out of range. It is set on the template, which
    // means the copy has the bad index from the start. The value then stays at its initial 0, with
    // one error in the log.
    tmpl->Root()->GetComponent<StackableItem>()->previewIndex = 3;
    auto cup = scene->Instantiate(*tmpl, levelRoot);
    Frames(1);
    EXPECT_EQ(cup->GetComponent<StackableItem>()->OnGetMoney(), 0);
    EXPECT_EQ(logs.Count(Engine::Log::Level::Error, "previewIndex 3"), 1);
}

TEST_F(CupTest, ASecondPunchCompletesTheFirstSoTheCupReturnsToItsRestScale) {
    StackableItem& cup = LooseCup({0, 0, 0});
    Frames(1);
    cup.OnStacked();
    Frames(6); // well into the first punch
    EXPECT_GT(std::fabs(cup.GetObject().LocalScale().x - 1.0f), 0.01f);
    // Keeps the first punch's handle, because ScaleTween returns the newer one after the next
    // call. The old tween must end inside that call: a punch begun from a half-swollen cup would
    // peak too high and settle at the wrong size.
    Engine::TweenHandle first = cup.ScaleTween();
    cup.OnStacked();
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(cup.ScaleTween().IsActive());
    Frames(6);
    // The second punch started from the rest scale: its first peak is exactly 1 + 0.5.
    float peak = 0;
    for (int i = 0; i < 40; ++i) {
        peak = std::max(peak, cup.GetObject().LocalScale().x);
        Frames(1);
    }
    // The peak is sampled once per frame and can fall between two samples, so it is checked as a
    // range from 1.3 to 1.5.
    EXPECT_LE(peak, 1.5f + 1e-3f);
    EXPECT_GT(peak, 1.3f);
    EXPECT_NEAR(cup.GetObject().LocalScale().x, 1.0f, 1e-5f);
}

TEST_F(CupTest, AKnockedOffCupJumpsAboutThreeUnitsAheadLandsOnTheLevelAndCanBeCollectedAgain) {
    // Two headings show that the jump follows the runner's own forward and right directions; with
    // world axes the 90 degree case would fail.
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        Stacker& stack = MakeRunner(nullptr, Vec3(0.0f), yaw);
        Frames(1);
        StackableItem& cup = LooseCup({0, 0, 0});
        stack.Stack(cup);
        Frames(30);
        Vec3 start = cup.GetObject().Position();
        Vec3 forward = runner->Forward();
        Vec3 right = runner->Right();
        stack.Unstack(cup);
        // The cup goes to the level at once so that it no longer travels with the runner. Its
        // collider stays off during the jump, so it cannot be collected in the air, and is on
        // again after landing.
        EXPECT_EQ(cup.GetObject().Parent(), levelRoot);
        EXPECT_FALSE(cup.GetCollider()->IsEnabled());
        EXPECT_TRUE(stack.Stacks().empty());
        Frames(40); // 0.5 s jump
        Vec3 moved = cup.GetObject().Position() - start;
        EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
        float ahead = glm::dot(moved, forward), side = glm::dot(moved, right);
        // The landing spot may vary by 1.25 each way around a point 3 units ahead, so anything
        // from 1.75 to 4.25 ahead is accepted.
        EXPECT_GE(ahead, 3.0f - 1.25f - 1e-4f);
        EXPECT_LE(ahead, 3.0f + 1.25f + 1e-4f);
        EXPECT_LE(std::fabs(side), 1.25f + 1e-4f);
        EXPECT_TRUE(cup.GetCollider()->IsEnabled());
        scene->DestroyImmediate(*runner);
    }
}

// Every way of leaving by itself, for the middle cup of three.
TEST_F(CupTest, EachLeavingOperationTakesOnlyItsCupAndRefreshesTheStack) {
    struct Case {
        const char* name;
        std::function<void(StackableItem&, Engine::SceneObject& holder)> leave;
        bool activeAfter;    // after 2 seconds
        bool parentIsHolder; // else the level
        Vec3 expectedMove;   // world move after 2 seconds (the holder sits at the cup's spot + (0, 0, 2))
    };
    // A cup given to a hand ends at the holder, one given to the platform keeps its place under
    // the new parent. A sold cup stays active and still, since sliding and hiding it is the
    // counter's work.
    const std::vector<Case> cases = {
        {"destroy",
         [](StackableItem& c, Engine::SceneObject&) { c.OnUnstackedAndDestroy(); },
         false,
         false,
         {0, 0, 0}},
        {"gravity",
         [](StackableItem& c, Engine::SceneObject&) { c.OnUnstackedWithGravity(); },
         false,
         false,
         {0, -3, 2}},
        {"hand",
         [](StackableItem& c, Engine::SceneObject& h) { c.OnUnstackedWithHand(h); },
         true,
         true,
         {0, 0, 2}},
        {"finishHand",
         [](StackableItem& c, Engine::SceneObject& h) { c.OnUnstackedWithFinishHand(h); },
         true,
         true,
         {0, 0, 2}},
        {"platform",
         [](StackableItem& c, Engine::SceneObject& h) { c.OnUnstackedWithFinishPlatform(h); },
         true,
         true,
         {0, 0, 0}},
        {"sell",
         [](StackableItem& c, Engine::SceneObject&) { c.OnUnstackedWithSellObstacle(); },
         true,
         false,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cups.clear();
        Stacker& stack = ThreeCups();
        StackableItem& b = *cups[1];
        Vec3 start = b.GetObject().Position();
        Engine::SceneObject& holder = scene->CreateObject("Holder", levelRoot);
        // The two units of distance tell a cup that travels to the holder from one that is only
        // parented to it.
        holder.SetPosition(start + Vec3(0, 0, 2));
        // The sell counter takes the cup away from the stack holder before the cup leaves.
        if (std::string(c.name) == "sell") b.GetObject().SetParent(levelRoot, true);
        c.leave(b, holder);
        // From here to the parent check no frame has run: the stack, its label of 30 - 10 = 20 and
        // both colliders must be right as soon as the call returns.
        ASSERT_EQ(stack.Stacks().size(), 2u);
        EXPECT_EQ(stack.GetStackIndex(b), -1);
        EXPECT_EQ(stack.MoneyLabel(), "$ 20");
        EXPECT_FALSE(b.GetCollider()->IsEnabled());
        EXPECT_FALSE(stack.playerStackableCollider->IsEnabled());
        EXPECT_EQ(b.GetObject().Parent(), c.parentIsHolder ? &holder : levelRoot);
        Frames(120);
        EXPECT_EQ(b.GetObject().ActiveSelf(), c.activeAfter);
        Vec3 moved = b.GetObject().Position() - start;
        EXPECT_NEAR(moved.x, c.expectedMove.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.expectedMove.y, 1e-3f);
        EXPECT_NEAR(moved.z, c.expectedMove.z, 1e-3f);
        // The stack closes the gap: C follows A at one spacing.
        Vec3 gap = cups[2]->GetObject().Position() - cups[0]->GetObject().Position();
        // C stood two spacings from A, 2.5 units, and must have moved up to one.
        EXPECT_NEAR(glm::length(gap), 1.25f, 1e-3f);
        scene->DestroyImmediate(*runner);
    }
}

// The three cups leave in three different ways, so the collector must stay off while a cup remains
// and come back whichever way the last one goes.
TEST_F(CupTest, TheLastCupLeavingSwitchesTheCollectorBackOn) {
    Stacker& stack = ThreeCups();
    cups[0]->OnUnstackedAndDestroy();
    cups[1]->OnUnstackedWithGravity();
    EXPECT_FALSE(stack.playerStackableCollider->IsEnabled());
    cups[2]->OnUnstackedWithSellObstacle();
    EXPECT_TRUE(stack.playerStackableCollider->IsEnabled());
    EXPECT_EQ(stack.MoneyLabel(), "$ 0");
}

// The label must stay at $ 30: neither the loose cup's 7 nor its leaving may reach a stack it
// never joined.
TEST_F(CupTest, ALooseCupLeavingChangesNoStack) {
    Stacker& stack = ThreeCups();
    StackableItem& loose = LooseCup({5, 0, 10}, {LookSpec{.money = 7}}, "Loose");
    Frames(1);
    loose.OnUnstackedAndDestroy();
    EXPECT_EQ(stack.Stacks().size(), 3u);
    EXPECT_EQ(stack.MoneyLabel(), "$ 30");
    EXPECT_FALSE(loose.GetObject().ActiveSelf());
}

} // namespace
