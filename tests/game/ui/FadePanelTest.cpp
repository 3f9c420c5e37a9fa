// The fade cover: the closed callback before the finish callback, the canvas released only after
// the finish, the length of a cycle per style, and the pointer swallowed for the whole cycle.
#include "game/ui/FadePanel.h"
#include "UiFixture.h"

#include <cmath>

using namespace Game;
using Engine::Vec2;

namespace {

// Builds a fade cover from plain rects and plays its cycles frame by frame, checking what the
// cover shows and blocks at each moment. MakeFade assembles the cover for one style, and Group
// reaches the canvas group whose alpha and raycast blocking tell whether the cover is up. Tests
// hand PlayFadeAnimation a closed and a finished callback, then call Step, which stands for 1/60 s
// a frame. Conditions that hold only at full cover are checked inside the closed callback, because
// by the time Step returns the cover may already be opening.
class FadePanelTest : public Testing::UiTest {
protected:
    // The images and shutters are assigned first and the cover itself is switched on last, so it
    // never becomes active with half of its references set.
    FadePanel& MakeFade(FadePanel::FadeType type, float duration = 0.5f) {
        Engine::SceneObject& o = MakeRect("Fade", {1080, 1920});
        o.AddComponent<Engine::UI::CanvasGroup>();
        // The cover's own transparent sheet catches the finger in every style.
        o.AddComponent<Engine::UI::Image>().SetColor({0, 0, 0, 0});
        auto& fade = o.AddComponent<FadePanel>();
        fade.fadeType = type;
        fade.fadeDuration = duration;
        Engine::SceneObject& full = MakeRect("Full", {1080, 1920}, &o);
        fade.fullImage = &full.AddComponent<Engine::UI::Image>();
        Engine::SceneObject& grow = MakeRect("Grow", {100, 100}, &o);
        fade.growImage = &grow.AddComponent<Engine::UI::Image>();
        Engine::SceneObject& left = MakeRect("Left", {540, 1920}, &o);
        left.AddComponent<Engine::UI::Image>();
        fade.left = left.GetComponent<Engine::UI::RectTransform>();
        Engine::SceneObject& right = MakeRect("Right", {540, 1920}, &o);
        right.AddComponent<Engine::UI::Image>();
        fade.right = right.GetComponent<Engine::UI::RectTransform>();
        for (auto* c : {&full, &grow, &left, &right})
            c->SetActive(true);
        o.SetActive(true);
        return fade;
    }
    Engine::UI::CanvasGroup& Group(FadePanel& f) {
        return *f.GetObject().GetComponent<Engine::UI::CanvasGroup>();
    }
};

TEST_F(FadePanelTest, EveryStyleClosesThenFinishesThenReleasesInItsOwnTime) {
    struct Case {
        FadePanel::FadeType type;
        float duration;
        // The vertical style closes after its duration and opens for as long again, so 0.2 gives
        // 0.2 and 0.4. Grow splits its duration in two halves and needs one more frame to finish.
        // The horizontal style ignores the duration: 0.25 s closing, 0.15 s hold and 0.25 s
        // opening make 0.65 s, even when 3.0 is asked for.
        float closedAt, finishedAt; // seconds
    } cases[] = {
        {FadePanel::FadeType::VerticalFade, 0.5f, 0.5f, 1.0f},
        {FadePanel::FadeType::VerticalFade, 0.2f, 0.2f, 0.4f},
        {FadePanel::FadeType::Grow, 0.5f, 0.25f, 0.5f + 1.0f / 60},
        {FadePanel::FadeType::HorizontalFade, 0.5f, 0.25f, 0.65f},
        {FadePanel::FadeType::HorizontalFade, 3.0f, 0.25f, 0.65f}, // its own timing
    };
    for (const Case& c : cases) {
        const std::string name = Engine::EnumToString(c.type) + " " + std::to_string(c.duration);
        FadePanel& fade = MakeFade(c.type, c.duration);
        Step();
        std::vector<std::string> order;
        // -1 means the callback has not run yet, and the loop below relies on that sign. The
        // callbacks read t by reference before the frame in progress is added, so a recorded time
        // can lag by one frame.
        float closedAt = -1, finishedAt = -1, t = 0;
        fade.PlayFadeAnimation(
            [&] {
                order.push_back("closed");
                closedAt = t;
                EXPECT_TRUE(Group(fade).BlocksRaycasts()) << name;
            },
            [&] {
                order.push_back("finished");
                finishedAt = t;
                EXPECT_TRUE(Group(fade).BlocksRaycasts()) << name << ": released only after the finish";
            });
        // Checked before any Step: the group is opaque as soon as the call returns.
        EXPECT_FLOAT_EQ(Group(fade).Alpha(), 1.0f) << name;
        // The cap of 120 frames is 2 s, twice the longest cycle in the table, so a finish that
        // never comes fails the checks instead of hanging the run.
        for (int i = 0; i < 120 && finishedAt < 0; ++i) {
            Step();
            t += 1.0f / 60;
        }
        EXPECT_EQ(order, (std::vector<std::string>{"closed", "finished"})) << name;
        // Frames are whole: a cycle ends within one frame of its length.
        EXPECT_NEAR(closedAt, c.closedAt, 1.5f / 60) << name;
        EXPECT_NEAR(finishedAt, c.finishedAt, 1.5f / 60) << name;
        // The loop ends with the very frame that ran the finish callback, so the release has to
        // come in that same frame, after the callback.
        EXPECT_FALSE(Group(fade).BlocksRaycasts()) << name;
        EXPECT_FLOAT_EQ(Group(fade).Alpha(), 0.0f) << name;
        // The old cover goes before the next case builds its own, otherwise two full-screen covers
        // would share the scene.
        scene->Destroy(fade.GetObject());
        Step();
    }
}

TEST_F(FadePanelTest, AtFullCoverTheStyleReallyCoversTheScreen) {
    FadePanel& vertical = MakeFade(FadePanel::FadeType::VerticalFade);
    vertical.PlayFadeAnimation([&] { EXPECT_FLOAT_EQ(vertical.fullImage->Alpha(), 1.0f); }, nullptr);
    // 70 frames are about 1.17 s, past the 1 s that a 0.5 s vertical cycle takes.
    Step(70);
    EXPECT_FLOAT_EQ(vertical.fullImage->Alpha(), 0.0f);
    EXPECT_TRUE(vertical.fullImage->GetObject().ActiveSelf()) << "the image stays active at alpha 0";

    FadePanel& grow = MakeFade(FadePanel::FadeType::Grow);
    // At scale 50 the 100-unit square is 5000 units wide, more than the 1080 by 1920 screen in
    // both directions.
    grow.PlayFadeAnimation([&] { EXPECT_FLOAT_EQ(grow.growImage->GetObject().LocalScale().x, 50.0f); },
                           nullptr);
    FadePanel& shutters = MakeFade(FadePanel::FadeType::HorizontalFade);
    shutters.PlayFadeAnimation(
        [&] {
            // Offset 0 is the closed position of both shutters; together the two 540-unit halves
            // make up the 1080 width.
            EXPECT_FLOAT_EQ(shutters.left->AnchoredPosition().x, 0.0f);
            EXPECT_FLOAT_EQ(shutters.right->AnchoredPosition().x, 0.0f);
        },
        nullptr);
    // Grow and the shutters run side by side; one second outlasts both the 0.5 s and the 0.65 s
    // cycle.
    Step(60);
    EXPECT_FLOAT_EQ(grow.growImage->GetObject().LocalScale().x, 0.0f);
    // Open shutters rest 780 units out, further than their own width of 540, one to each side.
    EXPECT_FLOAT_EQ(shutters.left->AnchoredPosition().x, -780.0f);
    EXPECT_FLOAT_EQ(shutters.right->AnchoredPosition().x, 780.0f);
}

TEST_F(FadePanelTest, ThePointerIsSwallowedForTheWholeCycleIncludingTheShutterHold) {
    auto& button = MakeButton("Beneath");
    FadePanel& fade = MakeFade(FadePanel::FadeType::HorizontalFade);
    int clicks = 0;
    button.onClick.Add(&clicks, [&] { ++clicks; });
    Step();
    // This tap proves that a press does reach the button, so an unchanged count later can only
    // come from the cover.
    Tap(button);
    ASSERT_EQ(clicks, 1) << "an idle cover lets presses through";

    bool finished = false;
    fade.PlayFadeAnimation(nullptr, [&] { finished = true; });
    // Taps at the start, while closing, during the 0.15 s hold and while opening.
    for (int frame = 0; frame < 36 && !finished; frame += 3) {
        Tap(button);
        Step();
    }
    while (!finished)
        Step();
    EXPECT_EQ(clicks, 1) << "no press reached the button under the cover";
    Step();
    Tap(button);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FadePanelTest, OverlappingCyclesKeepTheCoverUntilTheLastOneOpens) {
    FadePanel& fade = MakeFade(FadePanel::FadeType::VerticalFade);
    int finished = 0;
    fade.PlayFadeAnimation(nullptr, [&] { ++finished; });
    // The second cycle starts at frame 30, halfway through the first. The first ends near frame 60
    // and the second near frame 90, so the checks at frames 65 and 105 fall after one finish and
    // after both.
    Step(30);
    fade.PlayFadeAnimation(nullptr, [&] { ++finished; });
    Step(35); // the first cycle ends near 1 s
    ASSERT_EQ(finished, 1);
    // The finish of an earlier cycle must not release the pointer while a later one is still
    // running.
    EXPECT_TRUE(Group(fade).BlocksRaycasts()) << "the second cycle still covers";
    Step(40);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(Group(fade).BlocksRaycasts());
}

} // namespace
