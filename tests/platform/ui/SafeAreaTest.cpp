#include "UiTestSupport.h"

#include "platform/ui/SafeArea.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class SafeAreaTest : public Testing::UiTest {};

// A panel over the whole screen with a pill anchored to its top and a bar to its bottom, as the
// game's screens are built.
struct Panel {
    RectTransform* panel;
    RectTransform* pill;
    RectTransform* bar;
};

Panel MakePanel(SceneObject& root) {
    Panel p;
    p.panel = &UiFactory::CreateRect(root, "Panel");
    p.panel->SetAnchors({0, 0}, {1, 1});
    p.panel->SetSizeDelta({0, 0});
    p.panel->GetObject().AddComponent<SafeArea>();
    p.pill = &UiFactory::CreateRect(p.panel->GetObject(), "Pill", {300, 100});
    p.pill->SetAnchors({0.5f, 1}, {0.5f, 1});
    p.pill->SetPivot({0.5f, 1});
    p.pill->SetAnchoredPosition({0, -20});
    p.bar = &UiFactory::CreateRect(p.panel->GetObject(), "Bar", {900, 200});
    p.bar->SetAnchors({0.5f, 0}, {0.5f, 0});
    p.bar->SetPivot({0.5f, 0});
    p.bar->SetAnchoredPosition({0, 20});
    return p;
}

TEST_F(SafeAreaTest, EdgeAnchoredControlsStayClearOfTheInsets) {
    Input::SetScreen({1080, 1920}, 96); // canvas scale 1
    Panel p = MakePanel(Root());
    Step();
    EXPECT_NEAR(p.pill->WorldCorners()[2].y, 1900, 0.01f);
    EXPECT_NEAR(p.bar->WorldCorners()[0].y, 20, 0.01f);

    // A notch of 90 pixels and a home bar of 60: both controls move in by exactly that.
    Input::SetSafeAreaInsets({0, 60, 0, 90});
    Step();
    EXPECT_NEAR(p.pill->WorldCorners()[2].y, 1920 - 90 - 20, 0.01f);
    EXPECT_NEAR(p.bar->WorldCorners()[0].y, 60 + 20, 0.01f);

    // Turned sideways insets at the left and right; a new screen size re-applies them.
    Input::SetScreen({2160, 3840}, 96);
    Input::SetSafeAreaInsets({100, 0, 50, 0});
    Step();
    auto panel = p.panel->WorldCorners();
    EXPECT_NEAR(panel[0].x, 100, 0.01f);
    EXPECT_NEAR(panel[2].x, 2160 - 50, 0.01f);
    EXPECT_NEAR(panel[2].y, 3840, 0.01f);
}

TEST_F(SafeAreaTest, NonsenseInsetsLeaveTheWholeScreen) {
    Input::SetScreen({1080, 1920}, 96);
    Input::SetSafeAreaInsets({NAN, -40, 0, 0});
    EXPECT_EQ(Input::SafeAreaInsets(), (Input::Insets{0, 0, 0, 0}));
    Vec2 min, max;
    // Insets that would leave less than half the screen are not believed.
    SafeArea::AnchorsFor({1080, 1920}, {0, 600, 0, 500}, min, max);
    EXPECT_EQ(min, Vec2(0, 0));
    EXPECT_EQ(max, Vec2(1, 1));
    SafeArea::AnchorsFor({0, 0}, {0, 60, 0, 90}, min, max);
    EXPECT_EQ(max, Vec2(1, 1));
}

} // namespace
