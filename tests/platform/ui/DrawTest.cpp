/*
 * Checks the list of draw commands that the UI produces, without putting a pixel on a screen. The
 * tests build widgets, run a frame so that rectangles are in place, and compare the commands by
 * index, which makes the order of creation and of siblings part of what is tested. Later tests
 * send the same kind of scene through a null renderer and ask for sprites by name, including names
 * that do not exist.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/SpriteFrames.h"
#include "platform/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

using Engine::UI::Image;
using Kind = UiDrawList::Command::Kind;

class DrawTest : public Testing::UiTest {
protected:
    // Builds a fresh list from the widgets as they are now and runs no frame, so a test can change
    // a field and draw again straight away. The commands are returned by value and outlive the
    // local list.
    std::vector<UiDrawList::Command> Draw() {
        UiDrawList list;
        Ui().BuildDrawList(list);
        return list.Commands();
    }
};

TEST_F(DrawTest, CanvasesDrawInSortingOrderAndTreesInChildOrder) {
    // Created before A and B but with sorting order 5, so its cover must still come last.
    Canvas& top = UiFactory::CreateCanvas(*scene, "Top", 5);
    Image& cover = Box(top.GetObject(), "Cover", {540, 960}, {100, 100});
    cover.color = Rgb(0x0000FF);
    // Box takes a centre and a size: centred at 100 and 50 wide, the left edge is at 75.
    Image& a = Box(Root(), "A", {100, 100}, {50, 50});
    a.color = Rgb(0xFF0000);
    Image& b = Box(Root(), "B", {200, 100}, {50, 50});
    b.color = Rgb(0x00FF00);
    Text& label = UiFactory::CreateText(b.GetObject(), "Label", "12", 40, {50, 50});
    Step();
    auto cmds = Draw();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].color, a.color);
    EXPECT_EQ(cmds[1].color, b.color);
    EXPECT_EQ(cmds[2].kind, Kind::Text);
    EXPECT_EQ(cmds[2].text, "12");
    EXPECT_EQ(cmds[3].color, cover.color);
    // Screen rectangles, in pixels.
    EXPECT_NEAR(cmds[0].rect.x, 75, 1e-3f);
    EXPECT_NEAR(cmds[0].rect.width, 50, 1e-3f);

    // Three changes at once: B moves in front of A in the list, its label drops out, and the whole
    // Top canvas goes, which leaves two commands.
    b.GetObject().SetAsFirstSibling();
    label.SetEnabled(false);
    top.GetObject().SetActive(false);
    cmds = Draw();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].color, b.color);
    EXPECT_EQ(cmds[1].color, a.color);
}

TEST_F(DrawTest, GroupsFadeTheirTreeAndMasksClipIt) {
    RectTransform& panel = UiFactory::CreateRect(Root(), "Panel", {400, 400});
    CanvasGroup& group = panel.GetObject().AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    panel.GetObject().AddComponent<RectMask>();
    Image& inner = Box(panel.GetObject(), "Inner", {0, 0}, {800, 100});
    inner.color = Color(1, 1, 1, 0.8f);
    Image& after = Box(Root(), "After", {100, 100}, {10, 10});
    Step();
    auto cmds = Draw();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].kind, Kind::PushClip);
    EXPECT_NEAR(cmds[0].rect.x, 340, 1e-3f);
    // The 400 wide panel sits in the middle of 1080, so the clip runs from 540 - 200 = 340 to 740.
    EXPECT_NEAR(cmds[0].rect.width, 400, 1e-3f);
    EXPECT_EQ(cmds[1].kind, Kind::Image);
    // The image's alpha times the group's: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(cmds[1].color.a, 0.4f, 1e-5f);
    EXPECT_EQ(cmds[2].kind, Kind::PopClip);
    EXPECT_NEAR(cmds[3].color.a, after.color.a, 1e-5f);
    // A group at alpha 0 draws nothing of its tree (it may still catch the finger).
    group.alpha = 0;
    cmds = Draw();
    // The clip pair is still emitted around nothing, and After follows it as the third command.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, Kind::PushClip);
    EXPECT_EQ(cmds[1].kind, Kind::PopClip);
}

TEST_F(DrawTest, ImagesDrawTheirShapeFillAndTurn) {
    Image& panel = UiFactory::CreatePanel(Root(), "Panel", {600, 300});
    Image& fill = Box(Root(), "Fill", {540, 500}, {200, 200});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = 1;
    fill.fillAmount = 0.25f;
    fill.SetSprite("Circle");
    fill.GetObject().SetLocalEulerAngles({0, 0, 30});
    Image& empty = Box(Root(), "Empty", {540, 300}, {200, 200});
    empty.type = Image::Type::Filled;
    empty.fillAmount = 0;
    Image& icon = UiFactory::CreateIcon(Root(), "Icon", "star", 100);
    Step();
    auto cmds = Draw();
    // Four images but three commands: one filled to 0 gives none, so the icon moves up to index 2.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, Kind::RoundedRect);
    EXPECT_TRUE(cmds[0].hasShadow);
    EXPECT_FLOAT_EQ(cmds[0].radius, Style::PanelRadius);
    EXPECT_EQ(cmds[1].image.fill, UiDrawList::FillMethod::Horizontal);
    EXPECT_EQ(cmds[1].image.origin, UiDrawList::FillOrigin::Right);
    EXPECT_FLOAT_EQ(cmds[1].image.fillAmount, 0.25f);
    EXPECT_NEAR(cmds[1].transform.rotation, 30, 1e-3f);
    EXPECT_NEAR(cmds[1].rect.width, 200, 1e-3f); // the turn is not folded into the size
    ASSERT_NE(cmds[2].sprite, nullptr);
    EXPECT_EQ(cmds[2].sprite->name, "Icon/star");
    EXPECT_EQ(icon.GetSprite(), cmds[2].sprite);
    (void)panel;

    // Drawn through the null renderer: counted, never drawn.
    NullRenderer renderer;
    RenderUi(*scene, renderer, 1080, 1920);
    EXPECT_GT(renderer.Stats().uiDrawCalls, 0);
    EXPECT_GT(renderer.Stats().triangles, 0);
}

TEST_F(DrawTest, CanvasScaleReachesSizesOnScreen) {
    // Half the 1080 x 1920 that the canvas is laid out for, so each length below reaches the
    // screen at a factor of 0.5.
    Input::SetScreen({540, 960}, 96);
    Text& label = UiFactory::CreateText(Root(), "Label", "Tap to play", 80, {600, 140});
    Image& panel = UiFactory::CreatePanel(Root(), "Panel", {400, 200});
    // Puts the panel at index 0, ahead of the label that was created first.
    panel.GetObject().SetAsFirstSibling();
    Step();
    auto cmds = Draw();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_NEAR(cmds[0].rect.width, 200, 1e-3f);
    EXPECT_NEAR(cmds[0].radius, Style::PanelRadius * 0.5f, 1e-3f);
    EXPECT_NEAR(cmds[0].shadow.blur, panel.shadowBlur * 0.5f, 1e-3f);
    EXPECT_NEAR(cmds[1].textStyle.size, 40, 1e-3f);
    EXPECT_NEAR(cmds[1].rect.width, 300, 1e-3f);
    (void)label;
}

TEST_F(DrawTest, UiSpritesAreMadeOnDemand) {
    for (const char* name : {"Panel", "PanelRound", "Icon/cog", "Icon/trophy", "CoinSpin/0", "Spinner/7"}) {
        SCOPED_TRACE(name);
        auto s = Resources::Load<Sprite>(name);
        ASSERT_NE(s, nullptr);
        EXPECT_GT(s->PixelSize().x, 0);
    }
    EXPECT_GT(Resources::Load<Sprite>("Panel")->Border().x, 0); // nine-sliced
    // An icon's size is known before it is painted, so sizing an image to it paints nothing.
    auto icon = Sprites::Get("Icon/star");
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(icon->PixelSize().x, 0);
    EXPECT_FALSE(icon->IsPainted());
    const Vec2 promised = icon->PixelSize();
    // Called for its effect: texture coordinates are there once the sprite is painted, so asking
    // for them forces the painting.
    icon->Uv0();
    EXPECT_TRUE(icon->IsPainted());
    EXPECT_EQ(icon->PixelSize(), promised);
    LogCapture log;
    EXPECT_EQ(Sprites::Get("Icon/no-such-icon"), nullptr);
    // The frames run from 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(Sprites::Get("CoinSpin/8"), nullptr);
    EXPECT_EQ(Sprites::Get("CoinSpin/x"), nullptr);
    EXPECT_EQ(SpriteFrames::Get("CoinSpin").size(), 8u);
    EXPECT_TRUE(SpriteFrames::Get("Nope").empty());
    EXPECT_EQ(log.Count(Log::Level::Error, "Nope"), 1);
    EXPECT_NE(IconCodepoint("star"), 0u);
    // Icon names are case-sensitive, and 0 is the answer for an unknown one.
    EXPECT_EQ(IconCodepoint("Star"), 0u);
}

} // namespace
