#include "UiTestSupport.h"

#include "platform/core/Template.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// The widget, not the pixel image of the render module.
using Engine::UI::Image;

class RectTransformTest : public Testing::UiTest {};

struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vec2 expectMin, expectSize; // world (screen) rectangle inside a 1000 x 500 parent at the origin
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangle) {
    // The parent fills a 1000 x 500 area whose lower-left corner is at screen (0, 0).
    RectTransform& parent = UiFactory::CreateRect(Root(), "Parent", {1000, 500});
    parent.SetAnchors({0, 0}, {0, 0});
    parent.SetPivot({0, 0});
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {450, 225}, {100, 50}},
        {"centred moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, -20},
         {460, 205},
         {100, 50}},
        {"corner pivot", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {30, 40}, {30, 40}, {100, 50}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {0, 0}, {900, 450}, {100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 500}},
        {"stretched inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10}, {960, 480}},
        {"stretched width", {0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {-100, 80}, {0, 0}, {50, 170}, {900, 80}},
        {"half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {500, 0}, {500, 500}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& r = UiFactory::CreateRect(parent.GetObject(), c.name);
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetSizeDelta(c.sizeDelta);
        r.SetAnchoredPosition(c.anchoredPosition);
        EXPECT_FLOAT_EQ(r.Width(), c.expectSize.x);
        EXPECT_FLOAT_EQ(r.Height(), c.expectSize.y);
        auto corners = r.WorldCorners();
        EXPECT_NEAR(corners[0].x, c.expectMin.x, 1e-3f);
        EXPECT_NEAR(corners[0].y, c.expectMin.y, 1e-3f);
        EXPECT_NEAR(corners[2].x, c.expectMin.x + c.expectSize.x, 1e-3f);
        EXPECT_NEAR(corners[2].y, c.expectMin.y + c.expectSize.y, 1e-3f);
    }
}

TEST_F(RectTransformTest, OffsetsMoveCornersAndKeepTheOtherCorner) {
    RectTransform& r = UiFactory::CreateRect(Root(), "Panel");
    r.Stretch();
    r.SetOffsetMin({40, 100});
    r.SetOffsetMax({-40, -100});
    EXPECT_EQ(r.OffsetMin(), Vec2(40, 100));
    EXPECT_EQ(r.OffsetMax(), Vec2(-40, -100));
    EXPECT_FLOAT_EQ(r.Width(), 1000);
    EXPECT_FLOAT_EQ(r.Height(), 1720);
    auto c = r.WorldCorners();
    EXPECT_NEAR(c[0].x, 40, 1e-3f);
    EXPECT_NEAR(c[0].y, 100, 1e-3f);
    EXPECT_NEAR(c[2].x, 1040, 1e-3f);
    EXPECT_NEAR(c[2].y, 1820, 1e-3f);
    // Zero offsets fill the anchors again (the bottom bar's highlight does this).
    r.SetOffsetMin({0, 0});
    r.SetOffsetMax({0, 0});
    EXPECT_FLOAT_EQ(r.Width(), 1080);
    EXPECT_EQ(r.AnchoredPosition(), Vec2(0, 0));
}

TEST_F(RectTransformTest, MovingTheObjectIsMovingTheRectangle) {
    RectTransform& r = UiFactory::CreateRect(Root(), "Row", {200, 100});
    r.SetAnchoredPosition({10, 20});
    // A tween or a row placed by local position moves the object; the rectangle follows.
    r.GetObject().SetLocalPosition({50, -30, 0});
    EXPECT_EQ(r.AnchoredPosition(), Vec2(50, -30));
    // Re-parenting while keeping the place on screen keeps the world corners.
    RectTransform& other = UiFactory::CreateRect(Root(), "Other", {400, 400});
    other.SetAnchoredPosition({-200, 300});
    auto before = r.WorldCorners();
    r.GetObject().SetParent(&other.GetObject(), true);
    auto after = r.WorldCorners();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f);
    }
    EXPECT_EQ(r.AnchoredPosition(), Vec2(250, -330));
    // Re-parented keeping the local position: it stays that far from its new parent's pivot.
    r.GetObject().SetParent(&Root(), false);
    EXPECT_EQ(r.AnchoredPosition(), Vec2(250, -330));
    EXPECT_NEAR(r.WorldCorners()[0].x, 540 + 250 - 100, 1e-3f);
    RectTransform& corner = UiFactory::CreateRect(Root(), "Corner", {100, 100});
    corner.SetAnchors({0, 0}, {0, 0});
    r.GetObject().SetParent(&corner.GetObject(), false);
    EXPECT_EQ(r.GetObject().LocalPosition(), Vec3(250, -330, 0));
}

TEST_F(RectTransformTest, AParentResizeKeepsTheAnchoredPosition) {
    RectTransform& parent = UiFactory::CreateRect(Root(), "Parent", {400, 400});
    RectTransform& child = UiFactory::CreateRect(parent.GetObject(), "Child", {50, 50});
    child.SetAnchors({1, 1}, {1, 1});
    child.SetAnchoredPosition({-25, -25});
    EXPECT_NEAR(child.WorldCorners()[2].x, 540 + 200 - 0, 1e-3f);
    parent.SetSizeDelta({600, 400});
    EXPECT_EQ(child.AnchoredPosition(), Vec2(-25, -25));
    // The child stays in the top-right corner of the wider parent.
    EXPECT_NEAR(child.WorldCorners()[2].x, 540 + 300, 1e-3f);
}

TEST_F(RectTransformTest, AddedOrLoadedRectanglesTakeTheirAnchoredPosition) {
    // An object that had a local position before its rectangle was loaded: the rectangle wins.
    auto json = Json::parse(R"({"objects": [{"name": "Button", "position": [5, 5, 0], "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "sizeDelta": [300, 140], "anchoredPosition": [40, -60]}}]}]})");
    LoadContext ctx("test");
    auto tmpl = Template::FromJson(json, "test", ctx);
    ASSERT_EQ(ctx.errors, 0);
    auto clone = scene->Instantiate(*tmpl, &Root());
    RectTransform* r = clone->GetComponent<RectTransform>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->AnchoredPosition(), Vec2(40, -60));
    auto c = r->WorldCorners();
    EXPECT_NEAR(c[1].x, 40, 1e-3f);
    EXPECT_NEAR(c[1].y, 1920 - 60, 1e-3f);
    // A clone of the live object starts where the original is now.
    r->GetObject().SetLocalPosition(r->GetObject().LocalPosition() + Vec3(100, 0, 0));
    auto copy = scene->Instantiate(*clone, &Root());
    EXPECT_EQ(copy->GetComponent<RectTransform>()->AnchoredPosition(), Vec2(140, -60));
}

struct ScaleCase {
    Vec2 screen;
    float match;
    float expect;
};

TEST_F(RectTransformTest, CanvasScalesFromTheReferenceResolution) {
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.5f, 1.0f},
        {{540, 960}, 0.0f, 0.5f},
        {{540, 960}, 1.0f, 0.5f},
        {{1080, 960}, 0.0f, 1.0f},
        {{1080, 960}, 1.0f, 0.5f},
        {{1080, 960}, 0.5f, std::sqrt(0.5f)},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        Input::SetScreen(c.screen, 96);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.expect, 1e-5f);
        EXPECT_NEAR(canvas->Size().x * c.expect, c.screen.x, 1e-2f);
        Step();
        // The root covers the screen exactly.
        auto corners = canvas->GetRectTransform()->WorldCorners();
        EXPECT_NEAR(corners[0].x, 0, 1e-2f);
        EXPECT_NEAR(corners[2].x, c.screen.x, 1e-2f);
        EXPECT_NEAR(corners[2].y, c.screen.y, 1e-2f);
    }
    // Nonsense from content reads as no scaling rather than a broken screen.
    EXPECT_EQ(Canvas::ScaleFactorFor({1080, 1920}, {0, 1920}, 0.5f), 1.0f);
    EXPECT_EQ(Canvas::ScaleFactorFor({0, 0}, {1080, 1920}, 0.5f), 1.0f);
    EXPECT_EQ(Canvas::ScaleFactorFor({1080, 1920}, {1080, 1920}, NAN), 1.0f);
}

// Expand keeps the reference rectangle on every screen from a 3:4 tablet to a 9:21 phone: the
// canvas is the reference size along one side and longer along the other, so a bar laid out for
// the reference never runs off a tall phone.
TEST_F(RectTransformTest, AnExpandingCanvasFitsTheReferenceOnEveryAspect) {
    canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
    RectTransform& bar = UiFactory::CreateRect(Root(), "Bar", {1000, 220});
    bar.SetAnchors({0.5f, 0}, {0.5f, 0});
    bar.SetPivot({0.5f, 0});
    bar.SetAnchoredPosition({0, 80});
    for (Vec2 screen : {Vec2(720, 1280), Vec2(780, 1688), Vec2(824, 1830), Vec2(1080, 2520), Vec2(768, 1024),
                        Vec2(1536, 2048)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Input::SetScreen(screen, 96);
        Step();
        Vec2 size = canvas->Size();
        EXPECT_GE(size.x, 1080 - 0.01f);
        EXPECT_GE(size.y, 1920 - 0.01f);
        EXPECT_TRUE(std::fabs(size.x - 1080) < 0.01f || std::fabs(size.y - 1920) < 0.01f);
        auto corners = bar.WorldCorners();
        EXPECT_GE(corners[0].x, 0);
        EXPECT_LE(corners[2].x, screen.x);
        EXPECT_GT(corners[0].y, 0);
    }
    // Shrink fills the screen with the reference: the canvas is never larger than it.
    canvas->screenMatchMode = Canvas::ScreenMatchMode::Shrink;
    Input::SetScreen({824, 1830}, 96);
    EXPECT_NEAR(canvas->Size().y, 1920, 0.01f);
    EXPECT_LT(canvas->Size().x, 1080);
}

TEST_F(RectTransformTest, PointConversionsRoundTrip) {
    Input::SetScreen({540, 960}, 96); // canvas scale 0.5
    Step();
    RectTransform& pool = UiFactory::CreateRect(Root(), "Pool", {200, 100});
    pool.SetAnchors({1, 1}, {1, 1});
    pool.SetAnchoredPosition({-150, -120});
    pool.GetObject().SetLocalEulerAngles({0, 0, 30});
    pool.GetObject().SetLocalScale({2, 2, 1});
    for (Vec2 screen : {Vec2(0, 0), Vec2(270, 480), Vec2(500, 900), Vec2(13.5f, 777)}) {
        Vec2 local;
        ASSERT_TRUE(Points::ScreenToLocalPointInRectangle(pool, screen, nullptr, local));
        Vec2 back = Points::LocalToScreen(pool, local, nullptr);
        EXPECT_NEAR(back.x, screen.x, 1e-3f);
        EXPECT_NEAR(back.y, screen.y, 1e-3f);
        Vec2 viewport = Points::ScreenToViewport(nullptr, screen);
        Vec2 again = Points::ViewportToScreen(nullptr, viewport);
        EXPECT_NEAR(again.x, screen.x, 1e-3f);
        EXPECT_NEAR(again.y, screen.y, 1e-3f);
    }
    // The screen centre is the viewport's (0.5, 0.5), and the pool's pivot is its local origin.
    EXPECT_EQ(Points::ViewportToScreen(nullptr, {0.5f, 0.5f}), Vec2(270, 480));
    Vec2 pivotScreen = Points::LocalToScreen(pool, {0, 0}, nullptr);
    EXPECT_NEAR(pivotScreen.x, 540 - 75, 1e-3f);
    EXPECT_NEAR(pivotScreen.y, 960 - 60, 1e-3f);
    // A rectangle scaled to nothing has no local points.
    pool.GetObject().SetLocalScale({0, 0, 0});
    Vec2 local(7, 7);
    EXPECT_FALSE(Points::ScreenToLocalPointInRectangle(pool, {10, 10}, nullptr, local));
    EXPECT_EQ(local, Vec2(7, 7));
}

TEST_F(RectTransformTest, WorldPointsOfTheGameReachACanvasRectangle) {
    SceneObject& cam = scene->CreateObject("Camera");
    Camera& camera = cam.AddComponent<Camera>();
    cam.SetPosition({0, 0, -10});
    RectTransform& pool = UiFactory::CreateRect(Root(), "Pool", {100, 100});
    // The world origin is straight ahead: the screen's centre, the pool's origin.
    Vec2 screen = Points::WorldToScreen(camera, {0, 0, 0});
    EXPECT_NEAR(screen.x, 540, 1e-2f);
    EXPECT_NEAR(screen.y, 960, 1e-2f);
    Vec2 local;
    ASSERT_TRUE(Points::ScreenToLocalPointInRectangle(pool, screen, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-2f);
    EXPECT_NEAR(local.y, 0, 1e-2f);
}

} // namespace
