// The button animator (shrink and spring back, the light tap, the full-size touch area), the
// panel animator's pop-in timing and child selection, and the click-sound hook.
#include "UiFixture.h"
#include "game/flow/GameManager.h"
#include "game/ui/ButtonAnimator.h"
#include "game/ui/ExtensionMethod.h"
#include "game/ui/PanelAnimator.h"

using namespace Game;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Drives the animators on a test canvas frame by frame, 1/60 s a step, and reads back scales,
// recorded haptics and callbacks. For buttons, pointer input is fed first and a step then carries
// it to the animator, so each feed needs its own step before it can be checked. For panels, the
// children are built first, the open is started once, and each child's scale is watched against a
// running clock. Both fixtures attach the animator before the final SetActive(true), so it wakes
// on a finished hierarchy.
class ButtonAnimatorTest : public Testing::UiTest {
protected:
    // The button is switched off while the animator is added, so the animator wakes with its
    // button complete; the step then gives it a frame before a test presses.
    ButtonAnimator& MakeAnimatedButton() {
        auto& b = MakeButton("Play", nullptr, {400, 160});
        b.GetObject().SetActive(false);
        auto& animator = b.GetObject().AddComponent<ButtonAnimator>();
        b.GetObject().SetActive(true);
        button = &b;
        Step();
        return animator;
    }
    // Corners 0 and 2 are opposite, so their x difference is the width with the scale of the
    // parents included: a 400 wide button at scale 0.8 measures 320.
    static float WorldWidth(const Engine::SceneObject& o) {
        auto c = o.GetComponent<Engine::UI::RectTransform>()->WorldCorners();
        return c[2].x - c[0].x;
    }
    Engine::UI::Button* button = nullptr;
};

// A button's tap follows the vibration setting like every other haptic (the settings screen's
// close button vibrated while vibration was off).
TEST_F(ButtonAnimatorTest, ThePressTapIsSilentWhileVibrationIsOff) {
    MakeAnimatedButton();
    GameManager::SetIsVibrationEnabled(false);
    const Vec2 centre = ScreenCenter(*button->GetObject().GetComponent<Engine::UI::RectTransform>());
    Engine::Input::FeedPointer(true, centre);
    Step();
    Engine::Input::FeedPointer(false, centre);
    Step();
    EXPECT_TRUE(haptics->Played().empty());
    // Straight to the service, the rule holds as well.
    Engine::Haptics::Current().Play(Engine::Haptics::Feedback::Success);
    EXPECT_TRUE(haptics->Played().empty());

    GameManager::SetIsVibrationEnabled(true);
    Engine::Input::FeedPointer(true, centre);
    Step();
    // The recorder adds up over the whole test, so exactly 1 also shows that no tap from the time
    // with vibration off was kept and played later.
    EXPECT_EQ(haptics->Played().size(), 1u);
}

TEST_F(ButtonAnimatorTest, TheButtonShrinksAndSpringsBackWhileItsTouchAreaKeepsItsSize) {
    auto& animator = MakeAnimatedButton();
    ASSERT_TRUE(animator.clickableAreaPlaceholder);
    Engine::SceneObject& area = animator.clickableAreaPlaceholder->GetObject();
    EXPECT_EQ(area.Name(), "ClickableArea");
    EXPECT_EQ(area.Parent(), &button->GetObject());
    EXPECT_FLOAT_EQ(animator.clickableAreaPlaceholder->GetColor().a, 0.0f);
    EXPECT_FLOAT_EQ(WorldWidth(area), 400.0f);

    const Vec2 centre = ScreenCenter(*button->GetObject().GetComponent<Engine::UI::RectTransform>());
    Engine::Input::FeedPointer(true, centre);
    // The area is a child of the button and would shrink with it to 320. At a button scale of 0.8
    // it has to grow by 1 / 0.8 = 1.25 to stay 400, and this is checked on every frame, as a
    // correction made one frame late would show only in the middle of the animation.
    for (int i = 0; i < 20; ++i) {
        Step();
        EXPECT_NEAR(WorldWidth(area), 400.0f, 0.5f) << "pressed, frame " << i;
    }
    EXPECT_NEAR(button->GetObject().LocalScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(WorldWidth(button->GetObject()), 320.0f, 0.5f);
    ASSERT_EQ(haptics->Played().size(), 1u);
    EXPECT_EQ(haptics->Played()[0], Engine::Haptics::Feedback::LightImpact);

    int clicks = 0;
    button->onClick.Add(&clicks, [&] { ++clicks; });
    // Released near the edge of the resting rectangle: outside the shrunk button, inside the area.
    Engine::Input::FeedPointer(true, centre + Vec2(190, 0));
    // The pointer never went up, so this is a drag and not a second press; the haptic count at the
    // end relies on that. At 190 from the centre it lies between the shrunk half-width of 160 and
    // the resting one of 200.
    Step();
    Engine::Input::FeedPointer(false, centre + Vec2(190, 0));
    for (int i = 0; i < 20; ++i) {
        Step();
        EXPECT_NEAR(WorldWidth(area), 400.0f, 0.5f) << "released, frame " << i;
    }
    EXPECT_EQ(clicks, 1) << "the touch area keeps the resting size clickable";
    EXPECT_NEAR(button->GetObject().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(haptics->Played().size(), 1u) << "a release does not vibrate";
}

TEST_F(ButtonAnimatorTest, APressOnAnInactiveButtonNeitherScalesNorVibrates) {
    auto& animator = MakeAnimatedButton();
    struct Case {
        const char* name;
        std::function<void()> off, on;
    } cases[] = {
        {"not interactable", [&] { button->SetInteractable(false); }, [&] { button->SetInteractable(true); }},
        {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
    };
    Engine::UI::PointerEventData data;
    for (const Case& c : cases) {
        c.off();
        // The handlers are called directly, past the input system, so the animator itself has to
        // check the button's state.
        animator.OnPointerDown(data);
        Step(15);
        animator.OnPointerUp(data);
        Step(15);
        EXPECT_FLOAT_EQ(button->GetObject().LocalScale().x, 1.0f) << c.name;
        EXPECT_TRUE(haptics->Played().empty()) << c.name;
        // Restored so that the next case tests its own condition alone.
        c.on();
    }
}

// ---------------------------------------------------------------- panel

class PanelAnimatorTest : public Testing::UiTest {
protected:
    // Even children carry an Image and odd ones a Text, so both kinds the animator looks for are
    // covered. Child 1 rests at 1.5 instead of 1, which shows up an animator that brings every
    // child to 1.
    PanelAnimator& MakePanelWith(int imageChildren, bool plainChild = false) {
        Engine::SceneObject& root = MakeRect("Panel", {1080, 1920});
        for (int i = 0; i < imageChildren; ++i) {
            Engine::SceneObject& c = MakeRect("Part" + std::to_string(i), {200, 200}, &root);
            if (i % 2)
                c.AddComponent<Engine::UI::Text>();
            else
                c.AddComponent<Engine::UI::Image>();
            c.SetLocalScale(Vec3(1.0f + 0.5f * static_cast<float>(i == 1)));
            c.SetActive(true);
            children.push_back(&c);
        }
        if (plainChild) {
            plain = &MakeRect("Group", {200, 200}, &root);
            plain->SetActive(true);
        }
        auto& animator = root.AddComponent<PanelAnimator>();
        root.SetActive(true);
        return animator;
    }
    std::vector<Engine::SceneObject*> children;
    Engine::SceneObject* plain = nullptr;
};

TEST_F(PanelAnimatorTest, FiveChildrenPopInOneAfterTheOtherAndTheOpenEndsWithTheLast) {
    auto& animator = MakePanelWith(5);
    std::vector<std::string> order;
    animator.OnAnimationFinished.Add(&order, [&] { order.push_back("finished"); });
    float completedAt = -1, t = 0;
    animator.AnimatePanelOpen([&] {
        order.push_back("complete");
        completedAt = t;
    });
    // Checked before the first step: the open has to zero the scales at once, or the panel would
    // show one frame at full size.
    for (auto* c : children)
        EXPECT_FLOAT_EQ(c->LocalScale().x, 0.0f) << "every child starts from zero";
    // -1 means not seen yet, so each time is written once, at the first frame that matches.
    std::vector<float> startedAt(5, -1), settledAt(5, -1);
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        t += 1.0f / 60;
        for (size_t i = 0; i < 5; ++i) {
            const float rest = i == 1 ? 1.5f : 1.0f;
            const float s = children[i]->LocalScale().x;
            if (startedAt[i] < 0 && s > 0) startedAt[i] = t;
            // Compared exactly, so a pop that overshoots and passes near its resting scale does
            // not count as settled; the animation has to end on the resting value itself.
            if (settledAt[i] < 0 && s == rest) settledAt[i] = t;
        }
    }
    for (size_t i = 0; i < 5; ++i) {
        // Child i starts at 0.2 * i and first shows a scale above zero one frame later, hence the
        // added 1/60.
        EXPECT_NEAR(startedAt[i], 0.2f * static_cast<float>(i) + 1.0f / 60, 1.5f / 60) << "child " << i;
        // The last pop runs 0.6 s where the others take 0.4 s, so child 4 settles at 0.8 + 0.6 =
        // 1.4 s, which is also when the open completes.
        const float length = i == 4 ? 0.6f : 0.4f;
        EXPECT_NEAR(settledAt[i], 0.2f * static_cast<float>(i) + length, 1.5f / 60) << "child " << i;
    }
    EXPECT_FLOAT_EQ(children[1]->LocalScale().x, 1.5f) << "each child returns to its own resting scale";
    EXPECT_NEAR(completedAt, 1.4f, 1.5f / 60);
    // The caller's callback runs before the event's listeners.
    EXPECT_EQ(order, (std::vector<std::string>{"complete", "finished"}));
}

// The success screen's timings (0.4 s pops 0.15 s apart): the last pop ends after d + g * n, and
// the completion waits for it, so what it starts reads the last child at rest, not mid-overshoot.
TEST_F(PanelAnimatorTest, TheOpenCompletesWhenTheLastChildHasSettledWhateverTheTimings) {
    auto& animator = MakePanelWith(3);
    animator.individualAnimationDuration = 0.4f;
    animator.delayBetweenAnimations = 0.15f;
    float lastScaleAtCompletion = -1;
    int frames = 0, completedAfter = -1;
    animator.AnimatePanelOpen([&] {
        lastScaleAtCompletion = children[2]->LocalScale().x;
        completedAfter = frames;
    });
    for (; frames < 80; ++frames)
        Step();
    EXPECT_FLOAT_EQ(lastScaleAtCompletion, 1.0f);
    // The last of three starts at 0.3 s and runs 0.6 s, so completion falls at 0.9 s, frame 54.
    // The default timings with five children cannot tell 0.2 * 5 + 0.4 from 0.2 * 4 + 0.6, both
    // 1.4; here 0.15 * 3 + 0.4 = 0.85 would miss the tolerance of 0.025.
    EXPECT_NEAR(completedAfter / 60.0f, 0.15f * 2 + 0.6f, 1.5f / 60);
}

TEST_F(PanelAnimatorTest, WithoutChildrenTheOpenCompletesAfterOnePop) {
    auto& animator = MakePanelWith(0);
    bool done = false;
    animator.AnimatePanelOpen([&] { done = true; });
    // One pop is 0.4 s, or 24 frames: 23 are too few, and 25 leave a frame for rounding.
    Step(23);
    EXPECT_FALSE(done);
    Step(2);
    EXPECT_TRUE(done);
}

TEST_F(PanelAnimatorTest, AChildWithoutImageOrTextIsLeftAlone) {
    auto& animator = MakePanelWith(2, /*plainChild*/ true);
    // An unusual scale, so that both a reset to 0 and a return to 1 would be noticed.
    plain->SetLocalScale(Vec3(0.7f));
    animator.AnimatePanelOpen(nullptr);
    EXPECT_FLOAT_EQ(plain->LocalScale().x, 0.7f);
    EXPECT_EQ(animator.animatedTransforms.size(), 2u);
    // The lists are fixed at the first open.
    Engine::SceneObject& late = MakeRect("Late", {10, 10}, &animator.GetObject());
    late.AddComponent<Engine::UI::Image>();
    late.SetActive(true);
    // Two children need 0.2 + 0.6 = 0.8 s, or 48 frames, so the first open is over before the
    // second begins.
    Step(60);
    animator.AnimatePanelOpen(nullptr);
    // Read right after the open, when an animated child would stand at 0.
    EXPECT_FLOAT_EQ(late.LocalScale().x, 1.0f);
    EXPECT_EQ(animator.animatedTransforms.size(), 2u);
}

TEST_F(ButtonAnimatorTest, EachClickSoundRegistrationAnnouncesEveryClick) {
    auto& plainButton = MakeButton("Quiet", nullptr, {300, 160}, {0, 400});
    auto& twice = MakeButton("Twice", nullptr, {300, 160}, {0, -400});
    ExtensionMethod::PlayButtonClickSound(twice);
    ExtensionMethod::PlayButtonClickSound(twice);
    int announced = 0;
    ExtensionMethod::OnButtonClicked().Add(&announced, [&] { ++announced; });
    Step();
    Tap(plainButton);
    EXPECT_EQ(announced, 0) << "a button that was not registered is silent";
    Tap(twice);
    // One tap, two announcements: registering a button again adds a second listener and does not
    // replace the first.
    EXPECT_EQ(announced, 2);
}

} // namespace
