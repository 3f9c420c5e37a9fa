// The finish stretch: start line, the row of hands, the platform, and the climb of the vertical
// board with its payments. Contacts are delivered by hand in the order the physics would.
#include "game/runner/Finish.h"
#include "../retention/UpgradeFixture.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/runner/CameraController.h"
#include "game/runner/FinishController.h"
#include "game/runner/FinishHands.h"
#include "game/runner/MoneyCreator.h"
#include "game/runner/PlayerController.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/render/RoadMesh.h"
#include "platform/services/PreferenceStore.h"
#include "platform/spline/SplinePath.h"
#include "support/TestScene.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

// Plays the end of a level on a scene built in code: cups on the runner's stack are cashed in at
// the hands and the platform, and the board turns the level's money into a step to climb to and
// into gold. SetUp wires currencies, cameras and runner and starts play; a test then calls
// MakeFinish, adds cups, triggers stages by hand and runs frames of 1/60 s for the moves and
// payments to end. FinishTemplateTest keeps the same runner but loads the shipped finish, and one
// of its tests lets the runner cover the whole stretch by itself.
constexpr float Step = 1.0f / 60.0f;

// The game program links the renderer's backends, which bring in the road builder's registration;
// this test program has none, so it names the type itself.
[[maybe_unused]] const Engine::TypeInfo* const roadBuilder = &Engine::TypeOf<Engine::RoadMesh>();

// The stage pointers stay null until a finish is made. MakeFinish replaces the single pointers but
// appends to handStages, so a test that builds several finishes has to destroy the old one and
// clear that list in between.
class FinishTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Set before any object is made, because the runner, cups and stages below look up their
        // layers by name.
        Engine::Layers::Set({"Default", "TransparentFX", "IgnoreRaycast", "Ground", "Water", "UI",
                             "CollectableItem", "Player", "Obstacle", "Gate", "Finish"});
        // Both currencies get an empty entry in a data object made here, in place of a loaded
        // asset.
        auto data = std::make_shared<CurrencyData>();
        (*data)[CurrencyType::Gold] = {};
        (*data)[CurrencyType::InGameCurrency] = {};

        SceneObject& managers = scene->CreateObject("Managers");
        // The managers stay inactive until the gameplay controller, its counters and its cameras
        // exist, so that activation finds them all.
        managers.SetActive(false);
        managers.AddComponent<CurrencyManager>().currencyData.asset = data;
        auto& manager = managers.AddComponent<GameManager>();

        SceneObject& gameplayObject = scene->CreateObject("Gameplay");
        gameplay = &gameplayObject.AddComponent<GameplayController>();
        manager.gameplayController = gameplay;
        money = &MakeCounter(CurrencyType::InGameCurrency);
        gold = &MakeCounter(CurrencyType::Gold);
        gameplay->mainCurrency = money;
        gameplay->cameraController = &MakeCameras();
        managers.SetActive(true);

        MakeRunner();
        // One frame lets the new objects start up before play begins.
        Frames(1);
        gameplay->StartGameplay();
        // The listener is registered under this fixture, and TearDown removes it by the same key;
        // left in place it would write into a fixture that is gone.
        EventManager::GameplayFinished().Add(this, [this](bool success) { finished.push_back(success); });
        Frames(1);
    }
    void TearDown() override {
        EventManager::GameplayFinished().Remove(this);
        SceneTest::TearDown();
    }

    CurrencyController& MakeCounter(CurrencyType type) {
        auto& counter = scene->CreateObject(Engine::EnumToString(type)).AddComponent<CurrencyController>();
        counter.currencyType = type;
        return counter;
    }

    CameraController& MakeCameras() {
        SceneObject& rig = scene->CreateObject("Cameras");
        // As with the managers, the rig is activated only after its three cameras are assigned.
        rig.SetActive(false);
        auto& controller = rig.AddComponent<CameraController>();
        controller.startCamera = &scene->CreateObject("Start", &rig).AddComponent<Engine::VirtualCamera>();
        controller.gameCamera = &scene->CreateObject("Game", &rig).AddComponent<Engine::VirtualCamera>();
        controller.finishCamera = &scene->CreateObject("Finish", &rig).AddComponent<Engine::VirtualCamera>();
        rig.SetActive(true);
        return controller;
    }

    // The runner on a straight road along +z, its stack empty.
    void MakeRunner() {
        auto& path = scene->CreateObject("Road").AddComponent<Engine::SplinePath>();
        // Two points make a straight road of 20 units, with the finish built by MakeFinish lying
        // beyond it by default.
        path.points = {Vec3(0, 0, 0), Vec3(0, 0, 20)};

        SceneObject& root = scene->CreateObject("Runner");
        root.SetActive(false);
        runner = &root.AddComponent<PlayerController>();
        runner->splineList = {&path};
        road = &path;
        stacker = &root.AddComponent<Stacker>();
        stacker->followTarget = &scene->CreateObject("FollowTarget", &root);
        stacker->stackHolder = &scene->CreateObject("StackHolder", &root);
        SceneObject& hand = scene->CreateObject("Hand", &root);
        hand.SetLocalPosition(Vec3(0, 1, 0.5f));
        // The hand needs a child: the board test reads the position of child 0 after the hand has
        // docked.
        scene->CreateObject("Palm", &hand);
        stacker->hand = &hand;
        stacker->moneySticker = &scene->CreateObject("MoneySticker", &root);
        SceneObject& collector = scene->CreateObject("Collector", &root);
        collector.SetLayer(Engine::Layers::NameToLayer("Player"));
        stacker->playerStackableCollider = &collector.AddComponent<Engine::SphereCollider>();
        playerCollider = stacker->playerStackableCollider.Get();
        root.SetActive(true);
    }

    StackableItem& AddCup(int32_t value) {
        SceneObject& cup = scene->CreateObject("Cup" + std::to_string(stacker->stacks.size()));
        cup.SetLayer(Engine::Layers::NameToLayer("CollectableItem"));
        cup.AddComponent<Engine::BoxCollider>();
        auto& item = cup.AddComponent<StackableItem>();
        stacker->Stack(item);
        // The value is written after stacking, so GetTotalMoney is called once more, its result
        // unused, to have the stacker sum up with the new value.
        item.cupMoney = value;
        stacker->GetTotalMoney();
        return item;
    }
    Engine::Collider& ColliderOf(StackableItem& cup) {
        return *cup.GetObject().GetComponent<Engine::Collider>();
    }

    // The finish stretch under a FinishController at `origin`, turned by `yaw` degrees.
    void MakeFinish(int hands, int spots, int steps, Vec3 origin = Vec3(0, 0, 50), float yaw = 0) {
        finishRoot = &scene->CreateObject("Finish");
        // Inactive until the end of the method, so that no stage starts up before its type, group,
        // points and money pile are set.
        finishRoot->SetActive(false);
        finishRoot->SetPose(origin, Engine::EulerToQuat(Vec3(0, yaw, 0)));
        finishRoot->AddComponent<FinishController>();

        SceneObject& row = scene->CreateObject("Hands", finishRoot);
        auto& group = row.AddComponent<FinishHands>();
        start = &Stage("StartLine", finishRoot, Finish::FinishObjectType::FinishStart, Vec3(0, 0, 2));
        start->finishHands = &group;
        // Hands alternate sides, x 1 for even and -1 for odd indexes, and stand 3 apart from z 8:
        // with three hands at z 8, 11 and 14. The runner therefore meets them in index order.
        for (int i = 0; i < hands; ++i) {
            Finish& hand = Stage("Hand" + std::to_string(i), &row, Finish::FinishObjectType::FinishHand,
                                 Vec3(i % 2 == 0 ? 1.0f : -1.0f, 0, 8 + 3.0f * i));
            hand.finishHands = &group;
            hand.finishHandPrice = 10;
            hand.parentPoint = &scene->CreateObject("Holder", &hand.GetObject());
            group.finishHands.emplace_back(&hand.GetObject());
            handStages.push_back(&hand);
        }
        platform = &Stage("Platform", finishRoot, Finish::FinishObjectType::FinishEnd, Vec3(0, 0, 20));
        // Spots lie to one side at x 2.5 and height 0.5, one unit apart, so each has a position of
        // its own to check against.
        for (int i = 0; i < spots; ++i) {
            SceneObject& spot = scene->CreateObject("Spot" + std::to_string(i), &platform->GetObject());
            spot.SetLocalPosition(Vec3(2.5f, 0.5f, static_cast<float>(i)));
            platform->cocktailPlatformPoints.emplace_back(&spot);
        }
        board = &Stage("Board", finishRoot, Finish::FinishObjectType::VerticalBoard, Vec3(0, 0, 30));
        SceneObject& column = scene->CreateObject("Steps", &board->GetObject());
        column.SetLocalPosition(Vec3(0, 0, 1));
        // Steps are 0.9 apart in height, and their index in boards is the step number that
        // BoardStep returns.
        for (int i = 0; i < steps; ++i) {
            SceneObject& s = scene->CreateObject("Step" + std::to_string(i), &column);
            s.SetLocalPosition(Vec3(0, 0.9f * static_cast<float>(i), 0));
            board->boards.emplace_back(&s);
        }
        SceneObject& dock = scene->CreateObject("BoardPoint", &board->GetObject());
        dock.SetLocalPosition(Vec3(0, 1, 0.5f));
        board->boardPoint = &dock;
        // The pile is a child of the dock, so it moves along when the dock is hung on the climbing
        // hand.
        SceneObject& pile = scene->CreateObject("MoneyCreator", &dock);
        auto& creator = pile.AddComponent<MoneyCreator>();
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(std::make_unique<SceneObject>("Bundle"));
        // An in-memory bundle without parts is enough, because the tests only count the bundles.
        creator.moneyTemplate.asset = Engine::Template::FromObjects("Money/Bundle", std::move(roots));
        board->moneyCreator = &creator;
        finishRoot->SetActive(true);
    }
    Finish& Stage(const std::string& name, SceneObject* parent, Finish::FinishObjectType type, Vec3 local) {
        SceneObject& o = scene->CreateObject(name, parent);
        o.SetLocalPosition(local);
        o.SetLayer(Engine::Layers::NameToLayer("Finish"));
        auto& collider = o.AddComponent<Engine::BoxCollider>();
        collider.size = Vec3(3, 3, 1);
        auto& stage = o.AddComponent<Finish>();
        // The type is set after the component is added, which is in time only because MakeFinish
        // keeps the parent inactive.
        stage.finishObjectType = type;
        return stage;
    }
    // A stage switches its collider off once it is used, so this tells whether it can still be
    // triggered.
    static bool ColliderOn(const Finish& stage) {
        return stage.GetObject().GetComponent<Engine::Collider>()->IsEnabled();
    }
    int Bundles() const { return board->moneyCreator->GetObject().ChildCount(); }

    // The whole climb for a level total: 1 s docking and turning, 3 s up; the gold is paid.
    void Climb(int32_t total, int step, int bundles) {
        // Sets the level's money directly, so a total can be tried without cashing in any cup.
        money->SetCurrentAmount(total);
        board->OnTriggerEnter(*playerCollider);
        // The 4 s of docking and climbing plus a margin of 0.1 s.
        RunSeconds(4.1f);
        EXPECT_EQ(board->Step(), step);
        // The totals tried fit 20 bundles plus one per unit of money, with the money counted up to
        // 300: 0 gives 20, 37 gives 57 and 1000 gives 320.
        EXPECT_EQ(Bundles(), bundles);
        EXPECT_TRUE(board->HasReachedStep());
        EXPECT_NEAR(stacker->hand->Position().y, board->boards[step]->Position().y, 1e-3f);
        EXPECT_EQ(gold->GetCurrentAmount(), total);
    }

    // Adding 0.5 before the cast rounds to the nearest frame; a plain cast could lose one when the
    // division ends just below a whole number. 1.05 s gives 63 frames.
    void RunSeconds(float seconds) { Frames(static_cast<int>(seconds / Step + 0.5f)); }

    GameplayController* gameplay = nullptr;
    CurrencyController* money = nullptr;
    CurrencyController* gold = nullptr;
    PlayerController* runner = nullptr;
    Engine::SplinePath* road = nullptr;
    Stacker* stacker = nullptr;
    Engine::Collider* playerCollider = nullptr;
    SceneObject* finishRoot = nullptr;
    Finish* start = nullptr;
    std::vector<Finish*> handStages;
    Finish* platform = nullptr;
    Finish* board = nullptr;
    // Collects the success flag of every finished call, so a test can check the moment, the result
    // and that it came once.
    std::vector<bool> finished;
    // The test runner starts without a cup and its cups have no looks: they say so.
    Engine::LogCapture log;
};

TEST_F(FinishTest, BoardStepIsFiveMoneyPerStepClampedToTheTop) {
    struct Case {
        int32_t total;
        int steps, step;
    };
    // The step is total / 5 rounded down and held between 0 and steps - 1. 37 gives 7, and 300
    // would give 60 but stops at 59, the last index. A negative total and a board without steps
    // both give 0.
    for (Case c :
         {Case{0, 60, 0}, Case{4, 60, 0}, Case{5, 60, 1}, Case{9, 60, 1}, Case{37, 60, 7}, Case{295, 60, 59},
          Case{300, 60, 59}, Case{1000000, 60, 59}, Case{-12, 60, 0}, Case{37, 0, 0}})
        EXPECT_EQ(Finish::BoardStep(c.total, c.steps), c.step) << c.total << " on " << c.steps << " steps";
}

TEST_F(FinishTest, StartLineSpeedsUpCentresSwitchesCameraAndFiresOnce) {
    MakeFinish(3, 5, 60);
    StackableItem& cup = AddCup(10);
    // A cup and not the runner sets off the line here, as the stack reaches ahead of the hand;
    // either one must do.
    start->OnTriggerEnter(ColliderOf(cup));
    EXPECT_FLOAT_EQ(runner->CurrentSpeed(), 8);
    // Both limits at 0 leave the runner no sideways room, which keeps him on the centre of the
    // road.
    EXPECT_EQ(runner->clampLimitMin, 0);
    EXPECT_EQ(runner->clampLimitMax, 0);
    EXPECT_FALSE(stacker->moneySticker->ActiveSelf());
    EXPECT_FALSE(ColliderOn(*start));
    CameraController& cameras = *gameplay->cameraController;
    EXPECT_EQ(cameras.activeCameraType, CameraController::CameraType::FinishCamera);
    EXPECT_EQ(cameras.finishCamera->follow, stacker->hand);
    EXPECT_EQ(cameras.finishCamera->lookAt, stacker->hand);
    for (Finish* hand : handStages)
        EXPECT_TRUE(ColliderOn(*hand)) << "a stack with cups keeps the hands";

    // Sets a speed other than the start line's 8, so a second firing would show as a jump back to
    // 8.
    runner->ChangeSpeed(3, 0);
    start->OnTriggerEnter(*playerCollider);
    EXPECT_FLOAT_EQ(runner->CurrentSpeed(), 3) << "the start line fires once";
}

TEST_F(FinishTest, AnEmptyStackAtTheStartLineSendsEveryHandToItsSide) {
    // Yaw 90 makes the finish's sideways axis differ from the world's x, so a hand moved along
    // world x would fail there.
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        MakeFinish(3, 5, 60, Vec3(10, 0, 50), yaw);
        FinishFrame frame = FinishFrame::Of(*finishRoot);
        std::vector<Vec3> before;
        // Positions are compared in the finish's own frame, which makes the same expected numbers
        // hold for both yaws.
        for (Finish* hand : handStages)
            before.push_back(frame.ToLocal(hand->GetObject().Position()));
        start->OnTriggerEnter(*playerCollider);
        for (Finish* hand : handStages)
            EXPECT_FALSE(ColliderOn(*hand));
        // Just past the 3 s a hand needs to leave.
        RunSeconds(3.1f);
        for (size_t i = 0; i < handStages.size(); ++i) {
            Vec3 local = frame.ToLocal(handStages[i]->GetObject().Position());
            // The side is kept: a hand at x 1 ends at 7, one at -1 ends at -7.
            EXPECT_NEAR(local.x, before[i].x > 0 ? 7.0f : -7.0f, 1e-3f);
            EXPECT_NEAR(local.z, before[i].z, 1e-3f) << "a hand leaves sideways only";
        }
        // The next round builds a new finish, so the old one goes at once and its hand pointers
        // with it.
        scene->DestroyImmediate(*finishRoot);
        handStages.clear();
    }
}

TEST_F(FinishTest, HandsTakeTheFarthestCupsAndThePlatformTheRest) {
    struct Case {
        int spots;
        std::vector<int> spotOfPlatformCup; // by arrival order
    };
    // With fewer spots than cups the last spot is used again: one spot takes both cups, while two
    // or five spots give each cup its own.
    for (const Case& c : {Case{5, {0, 1}}, Case{1, {0, 0}}, Case{2, {0, 1}}}) {
        SCOPED_TRACE(c.spots);
        MakeFinish(3, c.spots, 60);
        std::vector<StackableItem*> cups;
        for (int value : {10, 20, 30, 40, 50})
            cups.push_back(&AddCup(value));
        // The money counter is not reset between the cases, so each case measures only its own
        // gain.
        int32_t before = money->GetCurrentAmount();
        start->OnTriggerEnter(ColliderOf(*cups.back()));

        // The farthest cup reaches each hand first.
        for (int i = 0; i < 3; ++i) {
            // The last cup stacked is the farthest from the runner, so the hands receive the cups
            // worth 50, 40 and 30 in that order.
            StackableItem& cup = *cups[4 - i];
            handStages[i]->OnTriggerEnter(ColliderOf(cup));
            EXPECT_EQ(cup.GetObject().Parent(), handStages[i]->parentPoint.Get());
            EXPECT_FALSE(ColliderOn(*handStages[i]));
            // A later cup finds the hand gone.
            handStages[i]->OnTriggerEnter(ColliderOf(*cups[0]));
            EXPECT_EQ(stacker->GetStackIndex(*cups[0]), 0);
        }
        EXPECT_EQ(stacker->stacks.size(), 2u);

        for (int i = 0; i < 2; ++i) {
            // The two cups left over arrive from the far end too, 20 before 10.
            StackableItem& cup = *cups[1 - i];
            // Puts the cup over the platform, which lies at z 50 + 20, at the height of 1 that its
            // landing height is measured from.
            cup.GetObject().SetPosition(Vec3(0, 1, 70));
            platform->OnTriggerEnter(ColliderOf(cup));
            SceneObject& spot = *platform->cocktailPlatformPoints[c.spotOfPlatformCup[i]];
            // Long enough for the cup's move to its spot to end.
            RunSeconds(0.6f);
            Vec3 p = spot.Position();
            EXPECT_NEAR(glm::distance(cup.GetObject().Position(), Vec3(p.x, p.y + 2.0f, p.z)), 0.0f, 1e-3f)
                << "a cup at height 1 lands 2 above its spot";
        }
        EXPECT_TRUE(stacker->stacks.empty());
        EXPECT_TRUE(playerCollider->IsEnabled()) << "the empty stack collects again";

        // The payments arrive with a delay, so the counter is read only after they have landed.
        RunSeconds(2.0f);
        // Hands: (50 + 10) + (40 + 10) + (30 + 10); platform: 20 + 10.
        EXPECT_EQ(money->GetCurrentAmount() - before, 150 + 30);
        scene->DestroyImmediate(*finishRoot);
        handStages.clear();
    }
}

TEST_F(FinishTest, AHandTouchedByTheRunnerLeavesEmptyHanded) {
    MakeFinish(3, 5, 60);
    StackableItem& cup = AddCup(10);
    // The runner's own collider, not a cup's, touches the hand: it is used up and leaves, but
    // takes nothing from the stack.
    handStages[0]->OnTriggerEnter(*playerCollider);
    EXPECT_FALSE(ColliderOn(*handStages[0]));
    EXPECT_EQ(handStages[0]->parentPoint->ChildCount(), 0);
    EXPECT_EQ(stacker->GetStackIndex(cup), 0);
    RunSeconds(3.1f);
    // Hand 0 starts at x 1, so it leaves to the positive side.
    EXPECT_NEAR(handStages[0]->GetObject().Position().x, 7.0f, 1e-3f);
    EXPECT_EQ(money->GetCurrentAmount(), 0);
}

TEST_F(FinishTest, ThePlatformIgnoresTheRunnerAndAnythingThatIsNotACup) {
    MakeFinish(3, 5, 60);
    AddCup(10);
    SceneObject& stray = scene->CreateObject("Stray");
    // The stray object has a cup's layer but no StackableItem, so the layer alone must not be
    // enough to be taken.
    stray.SetLayer(Engine::Layers::NameToLayer("CollectableItem"));
    auto& strayCollider = stray.AddComponent<Engine::BoxCollider>();
    platform->OnTriggerEnter(*playerCollider);
    platform->OnTriggerEnter(strayCollider);
    // The index picks the spot for the next cup, so an ignored contact must not use one up.
    EXPECT_EQ(platform->Index(), 0);
    EXPECT_EQ(stacker->stacks.size(), 1u);
    // Leaves time for a delayed payment, which would otherwise go unnoticed.
    RunSeconds(2);
    EXPECT_EQ(money->GetCurrentAmount(), 0);
}

TEST_F(FinishTest, TheBoardClimbsToTheStepOfTheTotalAndPaysItAsGold) {
    MakeFinish(3, 5, 60);
    std::vector<int32_t> announced;
    // The listener writes to a local vector, so it is removed before the test ends.
    EventManager::UpdateGoldCount().Add(this, [&](int32_t amount) { announced.push_back(amount); });
    money->SetCurrentAmount(37);
    RunSeconds(1.0f);
    // An earning whose coins are still in flight when the hand has turned is not in the total.
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, Vec3(0.0f), 1, 100);
    board->OnTriggerEnter(*playerCollider);
    EXPECT_FALSE(runner->isActive);
    EXPECT_FALSE(playerCollider->IsEnabled());
    EXPECT_FALSE(ColliderOn(*board));
    SceneObject& hand = *stacker->hand;
    // The hand has left the runner and now sits beside the dock point, under the same parent.
    EXPECT_EQ(hand.Parent(), board->boardPoint->Parent());

    RunSeconds(1.05f); // docked and turned
    EXPECT_EQ(board->Total(), 37);
    // 37 / 5 rounded down.
    EXPECT_EQ(board->Step(), 7);
    EXPECT_EQ(announced, std::vector<int32_t>{37});
    EXPECT_EQ(stacker->inGameEarnTotalMoney, 37);
    // The parenting is now turned round: the dock point hangs on the hand, so the money pile rides
    // up with it.
    EXPECT_EQ(board->boardPoint->Parent(), &hand);
    EXPECT_EQ(Bundles(), 57);
    // Turning (0, 1, 0) by 90 degrees about z gives (-1, 0, 0), so the hand's up axis points to
    // -x.
    Vec3 up = hand.Rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.x, -1.0f, 1e-3f) << "the hand is turned to (0, 0, 90)";
    EXPECT_NEAR(hand.Child(0).LocalPosition().x, 0.18f, 1e-4f);
    // The pulses climb with the hand: board 1 has started at 3/7 s, board 7 not yet.
    RunSeconds(0.5f);
    EXPECT_GT(board->boards[1]->LocalScale().x, 1.0f);
    // The climb takes 3 s for 7 steps, so board k starts its pulse at 3 * k / 7 s. About 0.55 s
    // into the climb board 1 is past its start at 0.43 s, while board 7 waits until the 3 s are
    // over.
    EXPECT_EQ(board->boards[7]->LocalScale().x, 1.0f);
    EXPECT_FALSE(board->HasReachedStep());
    // -1 is the fallback for a missing entry: no gold is saved before the hand has reached its
    // step.
    EXPECT_EQ(Engine::PreferenceStore::Current().GetInt("GoldCurrency", -1), -1);

    // Brings the time since the contact to 4.1 s, just past the end of the climb.
    RunSeconds(2.55f);
    EXPECT_TRUE(board->HasReachedStep());
    EXPECT_NEAR(hand.Position().y, board->boards[7]->Position().y, 1e-3f);
    EXPECT_EQ(Engine::PreferenceStore::Current().GetInt("GoldCurrency", -1), 37);
    EXPECT_EQ(gold->GetCurrentAmount(), 37);
    EXPECT_TRUE(finished.empty());

    // The success call comes 2 real seconds later, whatever the time scale.
    scene->GetTime().timeScale = 0.25f;
    // At a quarter of the speed, game time advances only 0.45 s here, but 1.8 s of real time pass,
    // which brings the total to 5.9 s. The call is due near 6 s, 2 s after the climb ends.
    RunSeconds(1.8f);
    EXPECT_TRUE(finished.empty());
    // Now 6.1 s of real time, so the call has come, and with a single entry. A wait in scaled time
    // would still be far from over.
    RunSeconds(0.2f);
    EXPECT_EQ(finished, std::vector<bool>{true});
    scene->GetTime().timeScale = 1;
    // Back at normal speed, this lets the pulses that started during the climb run out.
    RunSeconds(2.5f);
    EXPECT_NEAR(board->boards[7]->LocalScale().x, 1.2f, 1e-3f) << "the reached step stays wide";
    EXPECT_NEAR(board->boards[3]->LocalScale().x, 1.0f, 1e-3f);
    // 37 plus the 100 that was in flight; the total, the step and the gold were fixed without it.
    EXPECT_EQ(money->GetCurrentAmount(), 137) << "the late earning lands in the counter all the same";
    EventManager::UpdateGoldCount().Remove(this);
}

TEST_F(FinishTest, TheFinishBonusUpgradeRaisesTheTotalTheBoardAndTheGoldAtLevelsZeroOneAndFive) {
    struct Case {
        int level;
        int32_t total; // 212 with +5 % per level, rounded to the nearest
    };
    // With +5 % per level, level 1 gives 212 * 1.05 = 222.6, rounded to 223, and level 5 gives 212
    // * 1.25 = 265.
    for (Case c : {Case{0, 212}, Case{1, 223}, Case{5, 265}}) {
        SCOPED_TRACE(c.level);
        // Each case runs between a SetUp and a TearDown of its own, so money, gold and the saved
        // upgrade level of one case do not carry into the next.
        SetUp();
        // The save must exist before the board is touched, as the bonus goes into the total that
        // the board fixes.
        Testing::MakeUpgradeSave(*scene, {{UpgradeInfo::Effect::FinishBonus, 0, 5, c.level}});
        MakeFinish(3, 5, 60);
        std::vector<int32_t> announced;
        EventManager::UpdateGoldCount().Add(this, [&](int32_t amount) { announced.push_back(amount); });
        money->SetCurrentAmount(212);
        board->OnTriggerEnter(*playerCollider);
        RunSeconds(4.1f);
        EXPECT_EQ(board->Total(), c.total);
        EXPECT_EQ(money->GetCurrentAmount(), c.total) << "the level's counter shows the bonus";
        EXPECT_EQ(announced, std::vector<int32_t>{c.total});
        // The step comes from the raised total: 212 gives 42, 223 gives 44 and 265 gives 53, all
        // below the top at 59.
        EXPECT_EQ(board->Step(), std::min(c.total / 5, 59));
        EXPECT_EQ(gold->GetCurrentAmount(), c.total);
        EventManager::UpdateGoldCount().Remove(this);
        TearDown();
    }
}

TEST_F(FinishTest, ALevelWithoutMoneyClimbsToStepZero) {
    MakeFinish(3, 5, 60);
    // Without money the hand still docks, turns and counts as having reached step 0, and the pile
    // has its 20 bundles.
    Climb(0, 0, 20);
}

TEST_F(FinishTest, MoreMoneyThanTheBoardShowsStopsAtTheTopStep) {
    MakeFinish(3, 5, 60);
    // 1000 / 5 is 200, held at step 59. Only the step and the pile are capped: Climb also checks
    // that the full 1000 is paid as gold.
    Climb(1000, 59, 320);
}

TEST_F(FinishTest, OnATurnedFinishTheHandTurnsInTheFinishFrame) {
    MakeFinish(3, 5, 60, Vec3(20, 0, 40), 90);
    board->OnTriggerEnter(*playerCollider);
    RunSeconds(1.05f);
    // Takes the finish's own turn out of the hand's rotation, so the result can be compared as on
    // a finish that is not turned.
    Engine::Quat local = glm::inverse(finishRoot->Rotation()) * stacker->hand->Rotation();
    Vec3 up = local * Vec3(0, 1, 0);
    Vec3 forward = local * Vec3(0, 0, 1);
    EXPECT_NEAR(up.x, -1.0f, 1e-3f);
    // A turn about the finish's z axis leaves its forward direction alone; a turn about the
    // world's z would not on this finish.
    EXPECT_NEAR(forward.z, 1.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(stacker->hand->Position(), board->boardPoint->Position()), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- the shipped finish

class FinishTemplateTest : public FinishTest {
protected:
    // The base scene comes first; the content root is then pointed at the shipped files and the
    // cache emptied, so that templates are loaded from there.
    void SetUp() override {
        FinishTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Resources::ClearCache();
    }
    // The shipped finish at the end of the road, with its stages found by kind.
    void PlaceShippedFinish() {
        auto finish = Engine::Resources::LoadTemplate("Finish/Finish");
        ASSERT_TRUE(finish);
        // Evaluate(1.0) is the end of the road, here (0, 0, 20), so the finish follows on without
        // a gap.
        finishRoot = scene->Instantiate(*finish, road->Evaluate(1.0).position, Engine::IdentityQuat()).Get();
        ASSERT_NE(finishRoot, nullptr);
        for (Finish* stage : scene->FindComponents<Finish>()) {
            switch (stage->finishObjectType) {
            case Finish::FinishObjectType::FinishStart:
                start = stage;
                break;
            case Finish::FinishObjectType::FinishHand:
                // Hands are kept in the order in which the scene returns them, and the run test
                // relies on that being the order in which the runner meets them.
                handStages.push_back(stage);
                break;
            case Finish::FinishObjectType::FinishEnd:
                platform = stage;
                break;
            case Finish::FinishObjectType::VerticalBoard:
                board = stage;
                break;
            }
        }
        // Adds the finish's own path after the road, so the runner goes on through the stages
        // instead of stopping at the road's end.
        runner->splineList.emplace_back(finishRoot->GetComponent<Engine::SplinePath>());
    }
};

TEST_F(FinishTemplateTest, TheShippedFinishHasEveryStage) {
    // A capture of its own, so only what is logged while the finish loads is judged and not the
    // lines from building the runner.
    Engine::LogCapture loading;
    PlaceShippedFinish();
    for (const auto& line : loading.Lines())
        EXPECT_LT(line.level, Engine::Log::Level::Warning) << line.text;
    ASSERT_NE(finishRoot->GetComponent<FinishController>(), nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(board, nullptr);
    ASSERT_GE(handStages.size(), 3u);
    ASSERT_TRUE(start->finishHands);
    // The start line sends the group's hands away when the stack is empty, so a hand missing from
    // the list would stay in the road.
    EXPECT_EQ(start->finishHands->finishHands.size(), handStages.size());
    for (Finish* hand : handStages) {
        EXPECT_TRUE(hand->parentPoint);
        EXPECT_EQ(hand->finishHands, start->finishHands);
    }
    EXPECT_GE(platform->cocktailPlatformPoints.size(), 5u);
    ASSERT_GE(board->boards.size(), 60u);
    // Heights must rise strictly, because the climb ends at the height of the reached step and a
    // higher total has to end higher up.
    for (size_t k = 1; k < board->boards.size(); ++k)
        EXPECT_GT(board->boards[k]->Position().y, board->boards[k - 1]->Position().y)
            << "steps rise from the bottom";
    EXPECT_TRUE(board->boardPoint);
    ASSERT_TRUE(board->moneyCreator);
    EXPECT_TRUE(board->moneyCreator->moneyTemplate);
    for (Finish* stage : scene->FindComponents<Finish>())
        EXPECT_NE(stage->GetObject().GetComponent<Engine::Collider>(), nullptr);
}

TEST_F(FinishTemplateTest, ARunThroughTheShippedFinishCashesInEveryCupAndWins) {
    PlaceShippedFinish();
    std::vector<StackableItem*> cups;
    for (int value : {10, 20, 30, 40, 50})
        cups.push_back(&AddCup(value));
    std::vector<int32_t> announced;
    EventManager::UpdateGoldCount().Add(this, [&](int32_t amount) { announced.push_back(amount); });

    // No contact is delivered by hand here: the runner moves and the physics triggers the stages.
    // The limit is 1800 frames, or 30 s, so a run that gets stuck fails instead of looping on.
    for (int frame = 0; frame < 60 * 30 && finished.empty(); ++frame)
        Frames(1);
    // Removed before the first ASSERT, which returns from the test on failure and would leave a
    // listener writing to a vector that no longer exists.
    EventManager::UpdateGoldCount().Remove(this);

    ASSERT_EQ(finished, std::vector<bool>{true});
    EXPECT_TRUE(stacker->stacks.empty());
    int handsUsed = 0;
    int32_t expected = 0;
    for (size_t i = 0; i < handStages.size(); ++i) {
        // An empty holder means that no cup was left for this hand, so it adds nothing to the
        // expected sum.
        if (handStages[i]->parentPoint->ChildCount() == 0) continue;
        ++handsUsed;
        // The hands take the farthest cups first.
        EXPECT_EQ(handStages[i]->parentPoint->Child(0).GetComponent<StackableItem>(),
                  cups[cups.size() - 1 - i]);
        // A cup taken by a hand pays its own value plus the hand's price.
        expected += cups[cups.size() - 1 - i]->cupMoney + handStages[i]->finishHandPrice;
    }
    // Each hand takes one cup, so the number of used hands is limited by the hands or by the five
    // cups, whichever are fewer.
    EXPECT_EQ(handsUsed, static_cast<int>(std::min(handStages.size(), cups.size())));
    // Cups beyond the number of hands go to the platform and pay their own value only.
    for (size_t i = handStages.size(); i < cups.size(); ++i)
        expected += cups[cups.size() - 1 - i]->cupMoney;
    EXPECT_EQ(board->Total(), expected);
    // One entry also shows that the gold was announced a single time in the whole run.
    EXPECT_EQ(announced, std::vector<int32_t>{expected});
    EXPECT_EQ(Engine::PreferenceStore::Current().GetInt("GoldCurrency", -1), expected);
    // Uses the shipped board's real number of steps, so the check holds if the column is made
    // higher.
    EXPECT_EQ(board->Step(), Finish::BoardStep(expected, static_cast<int>(board->boards.size())));
    EXPECT_NEAR(stacker->hand->Position().y, board->boards[board->Step()]->Position().y, 1e-3f);
    EXPECT_FALSE(runner->isActive);
}

} // namespace
