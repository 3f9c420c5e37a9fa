#include "UiTestSupport.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// The widget, not the pixel image of the render module.
using Engine::UI::Image;

class PointerTest : public Testing::UiTest {};

TEST_F(PointerTest, TheTopmostRayTargetIsHitInDrawOrder) {
    Image& back = Box(Root(), "Back", {540, 960}, {600, 600});
    Image& front = Box(Root(), "Front", {540, 960}, {200, 200});
    Image& ghost = Box(Root(), "Ghost", {540, 960}, {100, 100});
    ghost.raycastTarget = false; // drawn on top, but lets the finger through
    Step();
    EXPECT_EQ(Ui().Raycast({540, 960}), &front.GetObject());
    EXPECT_EQ(Ui().Raycast({540 + 250, 960}), &back.GetObject());
    EXPECT_EQ(Ui().Raycast({10, 10}), nullptr);
    auto all = Ui().RaycastAll({540, 960});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].object, &back.GetObject());

    // A fully transparent image still catches the finger; a disabled or inactive one does not.
    front.color = Color(0, 0, 0, 0);
    EXPECT_EQ(Ui().Raycast({540, 960}), &front.GetObject());
    front.SetEnabled(false);
    EXPECT_EQ(Ui().Raycast({540, 960}), &back.GetObject());
    front.SetEnabled(true);
    front.GetObject().SetActive(false);
    EXPECT_EQ(Ui().Raycast({540, 960}), &back.GetObject());
    front.GetObject().SetActive(true);

    // Child order is draw order: moving the back to the end puts it on top.
    back.GetObject().SetAsLastSibling();
    EXPECT_EQ(Ui().Raycast({540, 960}), &back.GetObject());
    // A canvas with a higher sorting order is above the whole first canvas.
    Canvas& overlay = UiFactory::CreateCanvas(*scene, "Overlay", 10);
    Image& cover = Box(overlay.GetObject(), "Cover", {540, 960}, {50, 50});
    EXPECT_EQ(Ui().Raycast({540, 960}), &cover.GetObject());
    overlay.sortingOrder = -1;
    EXPECT_EQ(Ui().Raycast({540, 960}), &back.GetObject());
}

TEST_F(PointerTest, HitsFollowRotationAndScale) {
    Image& bar = Box(Root(), "Bar", {540, 960}, {400, 40});
    bar.GetObject().SetLocalEulerAngles({0, 0, 90}); // now 40 wide, 400 tall
    EXPECT_EQ(Ui().Raycast({540, 960 + 150}), &bar.GetObject());
    EXPECT_EQ(Ui().Raycast({540 + 150, 960}), nullptr);
    bar.GetObject().SetLocalScale({1, 0.5f, 1});
    EXPECT_EQ(Ui().Raycast({540 + 15, 960}), nullptr);
    bar.GetObject().SetLocalScale({0, 0, 0}); // popped out: catches nothing
    EXPECT_EQ(Ui().Raycast({540, 960}), nullptr);
}

TEST_F(PointerTest, CanvasGroupsSwallowOrPassThePointer) {
    Image& button = Box(Root(), "Button", {540, 960}, {300, 140});
    Testing::PointerCounter counter;
    counter.Attach(button.GetObject());
    // A fade cover: a full-screen transparent image in a group that blocks rays.
    RectTransform& fade = UiFactory::CreateStretched(Root(), "Fade");
    CanvasGroup& group = fade.GetObject().AddComponent<CanvasGroup>();
    Image& cover = fade.GetObject().AddComponent<Image>();
    cover.color = Color(0, 0, 0, 0);
    group.alpha = 0;

    Tap({540, 960});
    EXPECT_EQ(counter.down, 0);
    EXPECT_EQ(counter.click, 0);

    // Open cover: not blocking, so the press reaches the button beneath.
    group.blocksRaycasts = false;
    Tap({540, 960});
    EXPECT_EQ(counter.down, 1);
    EXPECT_EQ(counter.click, 1);

    // A group that does not block makes its own widgets transparent to the finger too.
    group.blocksRaycasts = true;
    fade.GetObject().SetActive(false);
    CanvasGroup& own = button.GetObject().AddComponent<CanvasGroup>();
    own.blocksRaycasts = false;
    EXPECT_EQ(Ui().Raycast({540, 960}), nullptr);
    // ...unless a group below says to ignore the groups above it.
    own.blocksRaycasts = true;
    Root().AddComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_EQ(Ui().Raycast({540, 960}), nullptr);
    own.ignoreParentGroups = true;
    EXPECT_EQ(Ui().Raycast({540, 960}), &button.GetObject());
}

TEST_F(PointerTest, AMaskClipsTheHitsOfItsChildren) {
    RectTransform& view = UiFactory::CreateRect(Root(), "View", {400, 400});
    view.GetObject().AddComponent<RectMask>();
    // A row half inside the view (the view spans 340..740 across).
    Image& row = Box(view.GetObject(), "Row", {0, 200}, {300, 100});
    row.GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}); // row centre at view centre + (0, 200)
    Step();
    EXPECT_EQ(Ui().Raycast({540, 960 + 180}), &row.GetObject()); // inside the view
    EXPECT_EQ(Ui().Raycast({540, 960 + 230}), nullptr);          // the row is there, the view is not
    // Nested masks intersect.
    RectTransform& inner = UiFactory::CreateRect(view.GetObject(), "Inner", {100, 1000});
    inner.GetObject().AddComponent<RectMask>();
    Image& tall = Box(inner.GetObject(), "Tall", {0, 0}, {1000, 1000});
    tall.GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    EXPECT_EQ(Ui().Raycast({540 + 40, 960 + 150}), &tall.GetObject());
    EXPECT_EQ(Ui().Raycast({540 + 80, 960 + 150}), &row.GetObject()); // outside inner, inside view
    EXPECT_EQ(Ui().Raycast({540 + 40, 960 + 250}), nullptr);          // inside inner, outside view
}

TEST_F(PointerTest, AClickNeedsTheReleaseOverThePressedObject) {
    Image& a = Box(Root(), "A", {300, 960}, {200, 200});
    Image& b = Box(Root(), "B", {800, 960}, {200, 200});
    Testing::PointerCounter ca, cb;
    ca.Attach(a.GetObject());
    cb.Attach(b.GetObject());

    // Held, dragged off and released elsewhere: released, but no click anywhere.
    Down({300, 960});
    MoveTo({500, 960});
    Up({800, 960});
    EXPECT_EQ(ca.down, 1);
    EXPECT_EQ(ca.up, 1);
    EXPECT_EQ(ca.click, 0);
    EXPECT_EQ(cb.down + cb.up + cb.click, 0);

    // Dragged off and back on: still a click.
    Down({300, 960});
    MoveTo({600, 960});
    MoveTo({310, 950});
    Up({310, 950});
    EXPECT_EQ(ca.click, 1);

    // A cancelled touch releases without a click.
    Down({300, 960});
    Input::FeedCancel();
    Step();
    EXPECT_EQ(ca.down, 3);
    EXPECT_EQ(ca.up, 3);
    EXPECT_EQ(ca.click, 1);

    // A press and release within one frame still clicks once.
    Input::FeedPointer(true, {300, 960});
    Input::FeedPointer(false, {300, 960});
    Step(3);
    EXPECT_EQ(ca.click, 2);
}

TEST_F(PointerTest, PressAndReleaseClimbToTheParentsHandlers) {
    // A button whose touch area is a transparent child ("ClickableArea"), as the button animator
    // makes it: presses on the child reach every handler on the button.
    Button& button = UiFactory::CreateButton(Root(), "Button", "Play", {400, 160});
    Testing::PointerCounter counter;
    counter.Attach(button.GetObject());
    int clicks = 0;
    button.onClick.Add(this, [&] { ++clicks; });
    Image& area = Box(button.GetObject(), "ClickableArea", {0, 0}, {600, 300});
    area.GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    area.color = Color(0, 0, 0, 0);
    Step();

    // Outside the button's own rectangle, inside the larger touch area.
    Vec2 edge(540 + 250, 960);
    EXPECT_EQ(Ui().Raycast(edge), &area.GetObject());
    Down(edge);
    EXPECT_EQ(counter.down, 1);
    EXPECT_TRUE(button.IsPressed());
    Up(edge);
    EXPECT_EQ(counter.up, 1);
    EXPECT_EQ(counter.click, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());

    // An object with its own press handler stops the climb there.
    Testing::PointerCounter own;
    own.Attach(area.GetObject());
    Tap(edge);
    EXPECT_EQ(own.down, 1);
    EXPECT_EQ(own.click, 1);
    EXPECT_EQ(counter.down, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, ButtonsClickOnlyWhileInteractable) {
    Button& button = UiFactory::CreateButton(Root(), "Button", "Go", {400, 160});
    Image* background = button.GetObject().GetComponent<Image>();
    int clicks = 0;
    button.onClick.Add(this, [&] { ++clicks; });
    Step();

    Down({540, 960});
    EXPECT_EQ(background->Tint(), button.pressedColor);
    Up({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(background->Tint(), button.normalColor);

    struct Case {
        const char* name;
        std::function<void(bool)> block;
    };
    CanvasGroup& group = Root().AddComponent<CanvasGroup>();
    const Case cases[] = {
        {"flag", [&](bool off) { button.SetInteractable(!off); }},
        {"disabled", [&](bool off) { button.SetEnabled(!off); }},
        {"group", [&](bool off) { group.interactable = !off; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block(true);
        Step();
        Tap({540, 960});
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(button.IsPressed());
        c.block(false);
    }
    Step();
    EXPECT_EQ(background->Tint(), button.normalColor);
    button.SetInteractable(false);
    EXPECT_EQ(background->Tint(), button.disabledColor);
    button.SetInteractable(true);
    // A click that disables the button mid-way: the second handler still sees one raise only.
    button.onClick.Add(this, [&] { button.SetInteractable(false); });
    Tap({540, 960});
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, HandlersThatDestroyTheirObjectEndThePressSafely) {
    Image& a = Box(Root(), "A", {540, 960}, {200, 200});
    auto& events = a.GetObject().AddComponent<PointerEvents>();
    int ups = 0;
    events.onPointerDown.Add(this, [&](const PointerEventData&) { scene->Destroy(a.GetObject()); });
    events.onPointerUp.Add(this, [&](const PointerEventData&) { ++ups; });
    Down({540, 960});
    Up({540, 960});
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(Ui().Raycast({540, 960}), nullptr);
}

TEST_F(PointerTest, AScrollThatStartsOverAButtonTakesThePressAway) {
    RectTransform& view = UiFactory::CreateRect(Root(), "View", {600, 600});
    view.GetObject().AddComponent<Image>().color = Color(0, 0, 0, 0);
    view.GetObject().AddComponent<RectMask>();
    RectTransform& content = UiFactory::CreateRect(view.GetObject(), "Content", {600, 1800});
    content.SetAnchors({0.5f, 1}, {0.5f, 1});
    content.SetPivot({0.5f, 1});
    auto& scroll = view.GetObject().AddComponent<ScrollRect>();
    scroll.content = Ref<RectTransform>(&content);
    scroll.inertia = false;
    Button& row = UiFactory::CreateButton(content.GetObject(), "Row", "Row", {500, 160});
    row.GetObject().GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
    row.GetObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, -100});
    int clicks = 0;
    row.onClick.Add(this, [&] { ++clicks; });
    Step();
    Vec2 onRow(540, 960 + 300 - 100);
    ASSERT_EQ(Ui().Raycast(onRow), &row.GetObject());

    // A small wobble is still a tap.
    Down(onRow);
    MoveTo(onRow + Vec2(0, 3));
    Up(onRow + Vec2(0, 3));
    EXPECT_EQ(clicks, 1);

    // A real drag scrolls the content by the finger's travel and does not click.
    Down(onRow);
    MoveTo(onRow + Vec2(0, 100));
    MoveTo(onRow + Vec2(0, 250));
    EXPECT_FALSE(row.IsPressed());
    EXPECT_NEAR(content.AnchoredPosition().y, 250, 1e-3f);
    Up(onRow + Vec2(0, 250));
    EXPECT_EQ(clicks, 1);
    Step(120);
    // Clamped inside its bounds after letting go (1800 tall in a 600 view: 0..1200).
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content.AnchoredPosition().y, 1200, 1e-2f);
    scroll.SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content.AnchoredPosition().y, 0, 1e-2f);
    // Dragged past the top, the elastic content comes back.
    Down(onRow);
    MoveTo(onRow - Vec2(0, 100));
    MoveTo(onRow - Vec2(0, 200));
    EXPECT_LT(content.AnchoredPosition().y, 0);
    EXPECT_GT(content.AnchoredPosition().y, -200); // rubber band
    Up(onRow - Vec2(0, 200));
    Step(120);
    EXPECT_NEAR(content.AnchoredPosition().y, 0, 0.5f);
}

} // namespace
