// The accuracy widget's rating, slow motion and stop, and the mini-game host.
#include "UiFixture.h"
#include "game/minigames/AccuracyWidget.h"
#include "game/minigames/MiniGame.h"
#include "platform/core/Template.h"

using namespace Game;

namespace {

// Tests the needle widget that rates a stop from 1 to 3 and the host that creates and destroys
// mini-games. The widget's SetUp builds dial, needle, shine and animator, and collects each rating
// through OnWidgetStop. A run goes from StartWidget, which slows game time to 0.01, to OnTouch,
// which rates the needle's angle; the return to normal speed follows about a second later. The
// host tests build small templates in memory, so no asset has to be loaded, and follow one game
// from creation to destruction.
class AccuracyWidgetTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::SceneObject& root = MakeRect("Widget", {600, 600});
        Engine::SceneObject& dial = MakeRect("Dial", {600, 600}, &root);
        Engine::SceneObject& needle = MakeRect("Needle", {20, 280}, &dial);
        Engine::SceneObject& flash = MakeRect("Shine", {600, 600}, &dial);
        auto& shine = flash.AddComponent<Engine::UI::Image>();
        shine.SetColor({1, 0.9f, 0.4f, 1});
        auto controller = std::make_shared<Engine::UI::AnimatorController>();
        Engine::UI::AnimatorLayer layer;
        Engine::UI::AnimatorState state;
        // IsPlaying is asked for this state name later, so the spelling has to match there.
        state.name = "Welldone";
        state.clip.length = 0.5f;
        layer.states.push_back(state);
        controller->layers.push_back(layer);
        Engine::SceneObject& label = MakeRect("WellDone", {300, 100}, &dial);
        auto& animator = label.AddComponent<Engine::UI::Animator>();
        animator.SetController(controller);
        // Starts disabled, so an enabled animator later shows that the widget switched it on for a
        // perfect stop.
        animator.SetEnabled(false);
        widget = &root.AddComponent<AccuracyWidget>();
        // The widget sits on the root and the dial is its child, so the dial can be hidden between
        // runs while the widget itself stays active.
        widget->parent = &dial;
        widget->pivot = &needle;
        widget->shine = &shine;
        widget->wellDoneAnim = &animator;
        widget->rotationRange = {-60, 60};
        widget->OnWidgetStop = [this](int r) { results.push_back(r); };
        for (auto* o : {&needle, &flash, &label, &dial})
            o->SetActive(true);
        root.SetActive(true);
        Step();
    }
    // Sets the angle by hand between start and touch, so the rating depends on the given degrees
    // and not on the timing of the sweep.
    void StopAt(float degrees) {
        widget->StartWidget();
        widget->pivot->SetLocalEulerAngles({0, 0, degrees});
        // Stopped in the same frame: the sweep has not moved the needle yet.
        widget->OnTouch({540, 960}, 0);
    }
    AccuracyWidget* widget = nullptr;
    std::vector<int> results;
};

// Up to 15 degrees from the centre line gives 3, up to 40 gives 2, anything further gives 1, with
// both limits included. Angles count round the circle: 350 is 10 degrees away and 320 is 40.
TEST_F(AccuracyWidgetTest, TheRatingFollowsTheDistanceFromTheCentreLine) {
    struct Case {
        float angle;
        int result;
    } cases[] = {{10, 3},  {-10, 3}, {350, 3}, {15, 3},  {-15, 3}, {15.1f, 2}, {30, 2}, {40, 2},
                 {-40, 2}, {320, 2}, {41, 1},  {-41, 1}, {90, 1},  {180, 1},   {0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(AccuracyWidget::RateAngle(c.angle), c.result) << c.angle;
}

TEST_F(AccuracyWidgetTest, APerfectStopPlaysWellDoneAndFlashesAndTheGameSpeedsUpAfterASecond) {
    EXPECT_FALSE(widget->parent->ActiveSelf()) << "hidden until started";
    widget->StartWidget();
    EXPECT_TRUE(widget->parent->ActiveSelf());
    EXPECT_FLOAT_EQ(scene->GetTime().timeScale, 0.01f);
    EXPECT_FLOAT_EQ(widget->shine->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(widget->shine->GetColor().r, 1.0f) << "the shine keeps its colour";
    // One sweep of the needle takes a real second in slow motion.
    Step(31);
    // Local angles may come back as 0 to 360, so values above 180 are folded to negative ones: 358
    // becomes -2. Halfway through the sweep from -60 to 60 the needle should be near 0.
    const float half = widget->pivot->LocalEulerAngles().z;
    EXPECT_NEAR(half > 180 ? half - 360 : half, 0, 3);
    widget->pivot->SetLocalEulerAngles({0, 0, 10});
    widget->OnTouch({540, 960}, 1.0);
    EXPECT_EQ(results, (std::vector<int>{3}));
    EXPECT_TRUE(widget->wellDoneAnim->IsEnabled());
    EXPECT_TRUE(widget->wellDoneAnim->IsPlaying("Welldone"));
    Step(16); // 0.26 s of real time: the flash is at full
    EXPECT_NEAR(widget->shine->Alpha(), 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(scene->GetTime().timeScale, 0.01f);
    // Together with the 16 frames before, this makes 62 since the stop, just over a real second.
    // The wait cannot follow game time, which runs at a hundredth of its speed here.
    Step(46);
    EXPECT_FLOAT_EQ(scene->GetTime().timeScale, 1.0f);
    EXPECT_FALSE(widget->parent->ActiveSelf());
}

TEST_F(AccuracyWidgetTest, GoodAndPoorStopsNeitherPlayNorFlash) {
    StopAt(30);
    // Started again right after the first stop, with no frame between; the widget has to accept a
    // new run at once. 50 degrees is beyond 40, hence the 1.
    StopAt(-50);
    EXPECT_EQ(results, (std::vector<int>{2, 1}));
    EXPECT_FALSE(widget->wellDoneAnim->IsEnabled());
    Step(10);
    EXPECT_FLOAT_EQ(widget->shine->Alpha(), 0.0f);
}

TEST_F(AccuracyWidgetTest, ATapWhileNotRunningChangesNothing) {
    // The widget was never started, so this touch must neither report a rating nor touch the time
    // scale.
    widget->OnTouch({540, 960}, 0);
    EXPECT_TRUE(results.empty());
    EXPECT_FLOAT_EQ(scene->GetTime().timeScale, 1.0f);
    StopAt(0);
    widget->OnTouch({540, 960}, 0);
    EXPECT_EQ(results.size(), 1u) << "the second tap after a stop is ignored";
}

// ---------------------------------------------------------------- host

class TestMiniGame : public MiniGame {
public:
    // Lets a test complete the game from outside, without playing anything.
    void Win() { RaiseCompleted(); }
    static void Reflect(Engine::TypeBuilder<TestMiniGame>&) {}
};

class MiniGameHostTest : public Testing::UiTest {
protected:
    // The mini-game is put on a child and not on the root, so the host has to look through the
    // whole clone to find it. Without a game the result is a valid template that the host must
    // refuse.
    std::shared_ptr<Engine::Template> MakeTemplate(bool withGame) {
        auto root = std::make_unique<Engine::SceneObject>("Game");
        auto child = std::make_unique<Engine::SceneObject>("Board");
        if (withGame) child->AddComponent<TestMiniGame>();
        root->AdoptChild(std::move(child));
        // Unique pointers cannot be copied out of an initializer list, so the vector is filled by
        // moving.
        std::vector<std::unique_ptr<Engine::SceneObject>> roots;
        roots.push_back(std::move(root));
        return Engine::Template::FromObjects(withGame ? "MiniGames/Test" : "MiniGames/Empty",
                                             std::move(roots));
    }
};

TEST_F(MiniGameHostTest, CreatesRelaysAndDestroys) {
    Engine::SceneObject& o = scene->CreateObject("MiniGames");
    auto& host = o.AddComponent<MiniGameController>();
    host.miniGames.resize(2);
    host.miniGames[0].asset = MakeTemplate(true);
    host.miniGames[0].path = "MiniGames/Test";
    host.miniGames[1].asset = MakeTemplate(false);
    host.miniGames[1].path = "MiniGames/Empty";
    std::vector<MiniGame*> created;
    // Added before the creation, as the event is raised during CreateMiniGame.
    host.OnMiniGameCreated.Add(&created, [&](MiniGame& g) { created.push_back(&g); });

    MiniGame* game = host.CreateMiniGame(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(created, (std::vector<MiniGame*>{game}));
    EXPECT_EQ(host.ActiveMiniGame(), game);
    EXPECT_TRUE(game->GetObject().IsChildOf(o));
    int relayed = 0;
    host.OnMiniGameCompleted.Add(&relayed, [&](MiniGame&) { ++relayed; });
    // The cast holds because the template at index 0 contains a TestMiniGame and no other
    // mini-game.
    static_cast<TestMiniGame*>(game)->Win();
    EXPECT_EQ(relayed, 0) << "the host's own events are not raised by it";

    // The reference turns false once the object is gone. The raw pointer must not be used after
    // the Step below.
    Engine::Ref<MiniGame> ref(game);
    host.DestroyMiniGame();
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(host.ActiveMiniGame(), nullptr);

    Engine::LogCapture log;
    // Index 5 lies outside the two entries, and index 1 has a template without a mini-game. Each
    // returns null and logs one error, which gives the count of two.
    EXPECT_EQ(host.CreateMiniGame(5), nullptr);
    EXPECT_EQ(host.CreateMiniGame(1), nullptr);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 2);
    // Gives the rejected clone a frame to go before the children are counted.
    Step();
    EXPECT_EQ(o.ChildCount(), 0) << "a clone without a mini-game is not kept";
}

} // namespace

// Stands outside the unnamed namespace but in the same source file, where the class is still
// visible by its plain name.
TR_COMPONENT(TestMiniGame, "TestsMiniGame")
