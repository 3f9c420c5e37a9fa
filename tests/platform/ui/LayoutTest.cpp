/*
 * Checks the sizes and positions that layout groups, layout elements and content size fitters give
 * to rectangles. The tests place a group at a known corner, add children with preferred or
 * flexible sizes, run a frame and compare screen rectangles with sums written out by hand. Layout
 * happens inside the frame, so a change shows in the rectangles after the next Step. The last test
 * watches the counter of layout passes to prove that idle frames and changes outside the UI cost
 * no layout.
 */
#include "UiTestSupport.h"

#include "platform/ui/Layout.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"

#include <functional>

using namespace Engine;
using namespace Engine::UI;

namespace {

using Engine::UI::Image;

class LayoutTest : public Testing::UiTest {
protected:
    // A group rectangle with its lower-left corner at screen (100, 100).
    RectTransform& Group(Vec2 size) {
        // With anchors and pivot at the lower left, the anchored position is the corner itself. A
        // later change of size moves just the right and top edges, so the top is at 100 + height
        // throughout these tests.
        RectTransform& r = UiFactory::CreateRect(Root(), "Group", size);
        r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0, 0});
        r.SetAnchoredPosition({100, 100});
        return r;
    }
    // A value of -1 means "not set", while 0 counts as a real size. The LayoutElement is added
    // when at least one of the three is given, so a test that fetches it afterwards must have
    // passed one.
    RectTransform& Child(RectTransform& parent, const std::string& name, Vec2 size, float preferredW = -1,
                         float preferredH = -1, float flexibleW = -1) {
        RectTransform& r = UiFactory::CreateRect(parent.GetObject(), name, size);
        if (preferredW >= 0 || preferredH >= 0 || flexibleW >= 0) {
            auto& e = r.GetObject().AddComponent<LayoutElement>();
            e.preferredWidth = preferredW;
            e.preferredHeight = preferredH;
            e.flexibleWidth = flexibleW;
        }
        return r;
    }
    // Screen rectangle of a child: x, y of the lower-left corner, width, height.
    static Vec4 Screen(const RectTransform& r) {
        // Corner 0 is the lower left and corner 2 the upper right. Their difference is the size as
        // long as the rectangle is not turned.
        auto c = r.WorldCorners();
        return Vec4(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
    }
};

// In these vectors z and w hold width and height. All four numbers are compared even if the first
// one is off, and the label in the message tells which one failed.
void ExpectRect(Vec4 got, Vec4 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3f) << "y";
    EXPECT_NEAR(got.z, want.z, 1e-3f) << "width";
    EXPECT_NEAR(got.w, want.w, 1e-3f) << "height";
}

TEST_F(LayoutTest, AHorizontalGroupPlacesChildrenInARow) {
    RectTransform& group = Group({1000, 200});
    auto& row = group.GetObject().AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom, as the sums below show: 10 + 20 across and 30 + 40
    // down.
    row.padding = RectOffset{10, 20, 30, 40};
    row.spacing = 15;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    RectTransform& a = Child(group, "A", {1, 1}, 200, 50);
    RectTransform& b = Child(group, "B", {1, 1}, 300, 80);
    // The 999 of the two children that must not count would show up at once in the preferred size
    // or in the positions.
    RectTransform& hidden = Child(group, "Hidden", {1, 1}, 999, 999);
    hidden.GetObject().SetActive(false);
    RectTransform& ignored = Child(group, "Ignored", {70, 70}, 999, 999);
    ignored.GetObject().GetComponent<LayoutElement>()->ignoreLayout = true;
    Step();
    // Upper-left alignment: from the left padding, at the top padding (top edge at 100 + 200 - 30).
    ExpectRect(Screen(a), {110, 270 - 50, 200, 50});
    // A's right edge plus the spacing: 110 + 200 + 15 = 325. Both children hang from the top
    // padding, so their lower edges differ.
    ExpectRect(Screen(b), {110 + 200 + 15, 270 - 80, 300, 80});
    EXPECT_EQ(ignored.Size(), Vec2(70, 70));
    // Two children and one gap give 545: the hidden and the ignored child add neither width nor
    // spacing.
    EXPECT_FLOAT_EQ(row.PreferredSize(0), 10 + 200 + 15 + 300 + 20);
    // Across the row the tallest child decides, not the sum: 30 + 80 + 40 = 150.
    EXPECT_FLOAT_EQ(row.PreferredSize(1), 30 + 80 + 40);

    // Centred: the row as a whole sits in the middle of the free space, each child in its cell.
    row.childAlignment = TextAnchor::MiddleCenter;
    Step();
    float used = 200 + 15 + 300;
    // The children and their gap use 515 of the 970 inside the padding. Half of the remaining 455
    // goes to the left: 110 + 227.5 = 337.5.
    float left = 110 + (1000 - 30 - used) * 0.5f;
    // The height inside the padding is 200 - 30 - 40 = 130. A is 50 tall, so it starts 40 above
    // the bottom padding, at 180.
    ExpectRect(Screen(a), {left, 100 + 40 + (130 - 50) * 0.5f, 200, 50});

    // Expanding children share the free width by their flexible sizes.
    row.childAlignment = TextAnchor::UpperLeft;
    row.childForceExpandWidth = true;
    Step();
    // Neither child sets a flexible width, so the 455 left over is split evenly, 227.5 for each. A
    // becomes 427.5 wide and B starts at 552.5.
    float each = (1000 - 30 - 15 - 500) * 0.5f;
    EXPECT_NEAR(Screen(a).z, 200 + each, 1e-3f);
    EXPECT_NEAR(Screen(b).x, 110 + 200 + each + 15, 1e-3f);
}

TEST_F(LayoutTest, AVerticalGroupShrinksFromPreferredTowardsMinimum) {
    RectTransform& group = Group({300, 250});
    auto& column = group.GetObject().AddComponent<VerticalLayoutGroup>();
    column.childForceExpandHeight = false;
    RectTransform& a = Child(group, "A", {1, 1}, -1, 200);
    RectTransform& b = Child(group, "B", {1, 1}, -1, 100);
    // Child takes no minimum, so it is set here on the element that the preferred height caused to
    // be added.
    a.GetObject().GetComponent<LayoutElement>()->minHeight = 100;
    b.GetObject().GetComponent<LayoutElement>()->minHeight = 50;
    Step();
    // Between the minimum (150) and the preferred (300) total: each child at the same fraction.
    float t = (250.0f - 150.0f) / (300.0f - 150.0f);
    // t is 2/3, so A gets 166.67 and B 83.33, together exactly the 250 of the group. The width of
    // 300 comes from the group, as expansion across the column is left on.
    ExpectRect(Screen(a), {100, 350 - Lerp(100, 200, t), 300, Lerp(100, 200, t)});
    ExpectRect(Screen(b), {100, 350 - Lerp(100, 200, t) - Lerp(50, 100, t), 300, Lerp(50, 100, t)});
}

// One arrangement of the grid and where its third child must land. The third child tells the cases
// apart: it ends the first row when three columns fit and starts the second row when there are
// two.
struct GridCase {
    const char* name;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::StartAxis axis;
    GridLayoutGroup::Constraint constraint;
    int count;
    // The y axis points up, so offsets below the group's top are negative: a cell in the first row
    // has its lower edge at -50, one in the second row at -110.
    Vec2 third; // lower-left corner of the third child, relative to the group's top-left
};

TEST_F(LayoutTest, AGridFillsCellsFromItsCorner) {
    using G = GridLayoutGroup;
    // Cells of 100 x 50 with 10 of spacing in a 330 x 200 group: three columns fit.
    const GridCase cases[] = {
        {"rows from upper left",
         G::Corner::UpperLeft,
         G::StartAxis::Horizontal,
         G::Constraint::Flexible,
         5,
         {220, -50}},
        {"rows from upper right",
         G::Corner::UpperRight,
         G::StartAxis::Horizontal,
         G::Constraint::Flexible,
         5,
         {0, -50}},
        {"rows from lower left",
         G::Corner::LowerLeft,
         G::StartAxis::Horizontal,
         G::Constraint::Flexible,
         5,
         {220, -110}},
        {"columns", G::Corner::UpperLeft, G::StartAxis::Vertical, G::Constraint::Flexible, 5, {0, -170}},
        {"two columns",
         G::Corner::UpperLeft,
         G::StartAxis::Horizontal,
         G::Constraint::FixedColumnCount,
         5,
         {0, -110}},
    };
    // Columns that fit: (330 + 10) / (100 + 10) rounds down to 3. Rows that fit: (200 + 10) / (50
    // + 10) rounds down to 3, so in the "columns" case the third child ends the first column at
    // -170. From the lower left, five children make two rows that still hang from the top, and the
    // first row is the lower one, at -110 rather than at the group's floor.
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& group = Group({330, 200});
        auto& grid = group.GetObject().AddComponent<GridLayoutGroup>();
        grid.cellSize = {100, 50};
        grid.spacing = {10, 10};
        grid.startCorner = c.corner;
        grid.startAxis = c.axis;
        grid.constraint = c.constraint;
        // Set in each case, but it matters for FixedColumnCount alone. The flexible cases find
        // their own number of columns.
        grid.constraintCount = 2;
        std::vector<RectTransform*> kids;
        for (int i = 0; i < c.count; ++i)
            kids.push_back(&Child(group, "C" + std::to_string(i), {5, 5}));
        Step();
        Vec4 third = Screen(*kids[2]);
        EXPECT_NEAR(third.x - 100, c.third.x, 1e-3f);
        // The group's top edge is at 100 + 200 = 300.
        EXPECT_NEAR(third.y - 300, c.third.y, 1e-3f);
        // The cell size replaces the 5 x 5 the child was created with.
        EXPECT_NEAR(third.z, 100, 1e-3f);
        EXPECT_NEAR(third.w, 50, 1e-3f);
        // Removed at once, so that the next case does not share the corner with this group.
        scene->DestroyImmediate(group.GetObject());
    }
}

// A group splits the size its own parent's group gave it in the same pass, and again when that
// parent changes.
TEST_F(LayoutTest, ANestedGroupSplitsTheSizeItsParentGaveItInTheSamePass) {
    RectTransform& outer = Group({400, 100});
    outer.GetObject().AddComponent<HorizontalLayoutGroup>();
    // A flexible width of 1 and no rival: the panel grows from 10 to the full 400, which its own
    // group then halves for A and B. A single Step must be enough for both levels.
    RectTransform& panel = Child(outer, "Panel", {10, 10}, -1, -1, 1);
    panel.GetObject().AddComponent<HorizontalLayoutGroup>();
    RectTransform& a = Child(panel, "A", {1, 1}, -1, -1, 1);
    RectTransform& b = Child(panel, "B", {1, 1}, -1, -1, 1);
    Step();
    EXPECT_FLOAT_EQ(panel.Width(), 400);
    EXPECT_FLOAT_EQ(a.Width(), 200);
    EXPECT_FLOAT_EQ(b.Width(), 200);
    EXPECT_FLOAT_EQ(a.Height(), 100); // heights are laid out after every width
    // Only the outermost rectangle is touched. The new size has to travel through the panel to
    // reach A and B: 600 / 2 = 300.
    outer.SetSizeDelta({600, 150});
    Step();
    EXPECT_FLOAT_EQ(a.Width(), 300);
    EXPECT_FLOAT_EQ(b.Height(), 150);
    EXPECT_FLOAT_EQ(Screen(b).x, 100 + 300);
}

TEST_F(LayoutTest, AContentSizeFitterSizesToTheLayoutItHolds) {
    RectTransform& content = Group({10, 10});
    auto& column = content.GetObject().AddComponent<VerticalLayoutGroup>();
    column.spacing = 20;
    column.padding = RectOffset{0, 0, 10, 10};
    column.childForceExpandHeight = false;
    auto& fitter = content.GetObject().AddComponent<ContentSizeFitter>();
    // The fitter takes over the height alone, so the width of 10 stays as it was set.
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i)
        Child(content, "Row" + std::to_string(i), {1, 1}, -1, 140);
    Step();
    // Four rows have three gaps between them: 10 + 560 + 60 + 10 = 640. A fifth row adds 140 and
    // one more gap, which makes 800.
    EXPECT_FLOAT_EQ(content.Height(), 10 + 4 * 140 + 3 * 20 + 10);
    EXPECT_FLOAT_EQ(content.Width(), 10); // unconstrained
    // A row more grows the content the next layout.
    Child(content, "Row4", {1, 1}, -1, 140);
    Step();
    EXPECT_FLOAT_EQ(content.Height(), 10 + 5 * 140 + 4 * 20 + 10);

    // A label sizes to its text: width first, then the wrapped height for that width.
    RectTransform& labelRect = UiFactory::CreateRect(Root(), "Label", {10, 10});
    Text& label = labelRect.GetObject().AddComponent<Text>();
    label.SetText("Tumble");
    label.fontSize = 50;
    auto& fit = labelRect.GetObject().AddComponent<ContentSizeFitter>();
    fit.horizontalFit = fit.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Step();
    // Text sizes depend on the font, so these are loose lower bounds. The label began at 10 x 10,
    // so passing them means that it has grown.
    EXPECT_GT(labelRect.Width(), 50);
    EXPECT_NEAR(labelRect.Width(), label.PreferredWidth(), 1e-3f);
    EXPECT_GT(labelRect.Height(), 40);
}

TEST_F(LayoutTest, LayoutElementsAnswerOverTheWidgets) {
    // The bottom bar: a tab's preferred width drives its width in a horizontal group.
    RectTransform& bar = Group({1080, 200});
    auto& row = bar.GetObject().AddComponent<HorizontalLayoutGroup>();
    row.childForceExpandWidth = false;
    std::vector<LayoutElement*> tabs;
    for (int i = 0; i < 5; ++i) {
        RectTransform& t = Child(bar, "Tab" + std::to_string(i), {1, 1}, 195, 200);
        tabs.push_back(t.GetObject().GetComponent<LayoutElement>());
        t.GetObject().AddComponent<Image>().SetSprite("Panel");
    }
    // The widths now add up to 4 * 195 + 300 = 1080, exactly the bar, so no tab is shrunk and no
    // space is left over.
    tabs[2]->preferredWidth = 300;
    Step();
    EXPECT_FLOAT_EQ(tabs[2]->GetObject().GetComponent<RectTransform>()->Width(), 300);
    EXPECT_FLOAT_EQ(tabs[3]->GetObject().GetComponent<RectTransform>()->Width(), 195);
    EXPECT_NEAR(Screen(*tabs[3]->GetObject().GetComponent<RectTransform>()).x, 100 + 195 * 2 + 300, 1e-3f);
    // A disabled element no longer speaks: the image's sprite size does.
    tabs[2]->SetEnabled(false);
    Step();
    EXPECT_FLOAT_EQ(tabs[2]->GetObject().GetComponent<RectTransform>()->Width(), 64);
    // A group switched off keeps the layout it had.
    tabs[2]->SetEnabled(true);
    // The element asks for 300 again, but the row is switched off before the next frame. The tab
    // therefore stays at 64, since nobody applies the wish.
    row.SetEnabled(false);
    Step();
    EXPECT_FLOAT_EQ(tabs[2]->GetObject().GetComponent<RectTransform>()->Width(), 64);
}

TEST_F(LayoutTest, AnIdleFrameLaysNothingOutAndAChangeLaysOutAgain) {
    RectTransform& column = Group({400, 600});
    auto& group = column.GetObject().AddComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    RectTransform& first = Child(column, "First", {1, 1}, -1, 100);
    RectTransform& second = Child(column, "Second", {1, 1}, -1, 100);
    RectTransform& labelRect = UiFactory::CreateRect(Root(), "Label", {10, 10});
    Text& label = labelRect.GetObject().AddComponent<Text>();
    label.SetText("Tip");
    auto& fit = labelRect.GetObject().AddComponent<ContentSizeFitter>();
    fit.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // A band across the screen whose row stretches its one cell to the band's width.
    RectTransform& band = UiFactory::CreateRect(Root(), "Band", {0, 100});
    // Anchored to both sides, a size delta of 0 means exactly as wide as the canvas, so the band
    // follows the screen.
    band.SetAnchors({0, 0}, {1, 0});
    band.GetObject().AddComponent<HorizontalLayoutGroup>();
    RectTransform& cell = Child(band, "Cell", {1, 1}, 10, 10, 1);
    Step(3);
    // Taken after a few frames, when the passes caused by building the widgets are over.
    uint64_t settled = Ui().LayoutPasses();
    Step(5);
    EXPECT_EQ(Ui().LayoutPasses(), settled) << "nothing changed, nothing laid out";
    ExpectRect(Screen(second), {100, 700 - 200, 400, 100});

    // One change and what it must lead to. One frame runs between make and check.
    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
    };
    float shortWidth = labelRect.Width();
    // The order matters, as later entries build on earlier ones: the child switched off here comes
    // back two entries later, and the width of 500 and the swapped order stay until the end.
    Change changes[] = {
        {"a label's text", [&] { label.SetText("Tip, tap and tumble"); },
         [&] { EXPECT_GT(labelRect.Width(), shortWidth * 3); }},
        {"a child switched off", [&] { first.GetObject().SetActive(false); },
         [&] {
             ExpectRect(Screen(second), {100, 700 - 100, 400, 100});
         }},
        {"a rectangle's size",
         [&] {
             column.SetSizeDelta({500, 600});
         },
         [&] { EXPECT_FLOAT_EQ(second.Width(), 500); }},
        {"a child's order",
         [&] {
             first.GetObject().SetActive(true);
             // Lets the return of the first child be laid out, which puts the second back in
             // second place. The move to the top found by the check is then the work of the
             // reorder.
             Step(2);
             second.GetObject().SetAsFirstSibling();
         },
         [&] {
             ExpectRect(Screen(second), {100, 700 - 100, 500, 100});
         }},
        {"a group's setting, marked",
         [&] {
             group.padding = RectOffset{0, 0, 50, 0};
             MarkLayoutDirty();
         },
         [&] {
             // Below 50 of top padding: 700 - 50 - 100 = 550. The second child is still on top
             // from the reorder before.
             ExpectRect(Screen(second), {100, 700 - 150, 500, 100});
         }},
        {"the screen's shape",
         [&] {
             Input::SetScreen({1440, 1920}, Input::DefaultDpi);
         },
         [&] {
             // Guards the next line: had the canvas kept its width of 1080, the cell would match
             // without a new layout.
             ASSERT_NE(canvas->Size().x, 1080);
             EXPECT_FLOAT_EQ(cell.Width(), canvas->Size().x);
         }},
    };
    for (Change& c : changes) {
        SCOPED_TRACE(c.what);
        Step(3); // settled again
        uint64_t before = Ui().LayoutPasses();
        Step(2);
        // Proves that the counter stands still before the change, so the rise after it belongs to
        // the change.
        ASSERT_EQ(Ui().LayoutPasses(), before);
        c.make();
        Step();
        EXPECT_GT(Ui().LayoutPasses(), before);
        c.check();
    }

    // The rest of the scene changes shape all the time in a level: none of that lays out.
    struct Prop : Component {};
    // World, Prop and Other have no canvas above them, which is what sets these changes apart from
    // the ones before.
    SceneObject& world = scene->CreateObject("World");
    SceneObject& prop = scene->CreateObject("Prop", &world);
    prop.AddComponent<Prop>();
    SceneObject& other = scene->CreateObject("Other");
    // Each entry works on the same prop, so destroying it has to come last.
    std::pair<const char*, std::function<void()>> elsewhere[] = {
        {"an object switched off", [&] { prop.SetActive(false); }},
        {"and on again", [&] { prop.SetActive(true); }},
        {"a component added", [&] { prop.AddComponent<Prop>(); }},
        {"an object moved to another parent", [&] { prop.SetParent(&other); }},
        {"an object destroyed", [&] { scene->Destroy(prop); }},
    };
    for (auto& [what, make] : elsewhere) {
        SCOPED_TRACE(what);
        // Also absorbs what the previous entry left behind, and on the first round the change of
        // screen shape.
        Step(3);
        uint64_t before = Ui().LayoutPasses();
        make();
        // Two frames, so that a pass put off to the next frame would be counted as well.
        Step(2);
        EXPECT_EQ(Ui().LayoutPasses(), before);
    }
}

} // namespace
