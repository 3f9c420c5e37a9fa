/*
 * Checks that screens loaded from JSON and widgets driven by tweens work once they live in a
 * scene. The content tests parse a template while a LoadContext counts field errors, instantiate
 * it, run frames and then look at references, positions and clicks. Input is fed first, a frame
 * runs, and the effect is read afterwards, so that order has to stay. The tween test starts
 * several half-second animations together and samples them at the middle and at the end.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

using Engine::UI::Image;

class UiContentTest : public Testing::SceneTest {
protected:
    // Opens an input frame before running the scene, so a pointer fed before Step has taken effect
    // when Step returns.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            scene->RunFrame(1.0f / 60.0f);
        }
    }
};

// Start has its anchors and pivot at the bottom centre, so the 200 in anchoredPosition is the
// height of its lower edge. The targetGraphic path begins with the name of the root. Label covers
// the whole button but is no raycast target, so it does not catch the finger.
const char* const MenuJson = R"({"objects": [{"name": "Menu", "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 2}}],
  "children": [
    {"name": "Start", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
        "sizeDelta": [600, 180], "anchoredPosition": [0, 200]}},
      {"type": "Image", "fields": {"color": "#FF8A1F", "cornerRadius": 40, "shadow": true}},
      {"type": "Button", "fields": {"targetGraphic": "Menu/Start", "pressedColor": [0.5, 0.5, 0.5, 1]}}],
     "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": "Tap to play", "fontSize": 64, "alignment": "MiddleCenter",
          "raycastTarget": false}}]},
      {"name": "Icon", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [96, 96]}},
        {"type": "Image", "fields": {"sprite": "Icon/play", "preserveAspect": true}}]}]},
    {"name": "Row", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [900, 140]}},
      {"type": "HorizontalLayoutGroup", "fields": {"spacing": 20, "padding": {"left": 10}}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5}}]}]}]})";

TEST_F(UiContentTest, ScreensLoadFromContentAndWork) {
    LoadContext ctx("Menu");
    auto tmpl = Template::FromJson(Json::parse(MenuJson), "Menu", ctx);
    ASSERT_EQ(ctx.errors, 0);
    auto menu = scene->Instantiate(*tmpl);
    Step();
    SceneObject* start = menu->Find("Start");
    ASSERT_NE(start, nullptr);
    Button* button = start->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The path in the JSON must lead to the Image of this instance, not to one held by the
    // template.
    EXPECT_EQ(button->TargetGraphic(), start->GetComponent<Image>());
    EXPECT_EQ(start->Find("Icon")->GetComponent<Image>()->GetSprite()->name, "Icon/play");
    EXPECT_EQ(menu->Find("Row")->GetComponent<HorizontalLayoutGroup>()->padding.left, 10);
    auto c = start->GetComponent<RectTransform>()->WorldCorners();
    EXPECT_NEAR(c[0].y, 200, 1e-3f);
    EXPECT_NEAR(c[0].x, 540 - 300, 1e-3f);

    int clicks = 0;
    button->onClick.Add(this, [&] { ++clicks; });
    // The middle of the button: 200 + 180 / 2 = 290. Press and release go into separate frames so
    // that the pressed colour can be seen in between.
    Input::FeedPointer(true, {540, 290});
    Step();
    EXPECT_EQ(start->GetComponent<Image>()->Tint(), Color(0.5f, 0.5f, 0.5f, 1));
    Input::FeedPointer(false, {540, 290});
    Step();
    EXPECT_EQ(clicks, 1);

    // A clone of the live screen is wired to its own parts.
    auto copy = scene->Instantiate(*menu);
    // Both sides are looked up in the copy, so a reference still pointing at the first screen's
    // Image fails here.
    EXPECT_EQ(copy->Find("Start")->GetComponent<Button>()->TargetGraphic(),
              copy->Find("Start")->GetComponent<Image>());
}

TEST_F(UiContentTest, BadWidgetFieldsAreReportedAndSkipped) {
    // Three values cannot be read: "wide", "full" and "Sideways". The sprite name is a proper
    // string, so it does not count as an error at load.
    const char* json = R"({"objects": [{"name": "Bad", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": "wide"}},
        {"type": "Image", "fields": {"sprite": "NoSuchSprite", "fillAmount": "full"}},
        {"type": "Text", "fields": {"alignment": "Sideways"}}]}]})";
    LogCapture log;
    LoadContext ctx("Bad");
    auto tmpl = Template::FromJson(Json::parse(json), "Bad", ctx);
    // Sprites are painted when first used, so an unknown name is reported then.
    EXPECT_EQ(ctx.errors, 3);
    auto bad = scene->Instantiate(*tmpl);
    RectTransform* r = bad->GetComponent<RectTransform>();
    EXPECT_EQ(r->SizeDelta(), Vec2(100, 100)); // the default stays
    EXPECT_EQ(bad->GetComponent<Image>()->GetSprite(), nullptr);
    EXPECT_EQ(log.Count(Log::Level::Error, "sprite \"NoSuchSprite\": no sprite of that name"), 1);
    EXPECT_EQ(bad->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
    // A canvas without its rectangle says so once and the frame goes on.
    scene->CreateObject("Lonely").AddComponent<Canvas>();
    Step();
    EXPECT_EQ(log.Count(Log::Level::Error, "has no RectTransform"), 1);
}

class UiTweenTest : public Testing::UiTest {};

TEST_F(UiTweenTest, OneLinersAnimateWidgets) {
    Image& image = Box(Root(), "Coin", {540, 960}, {100, 100});
    RectTransform& rect = *image.GetRectTransform();
    CanvasGroup& group = Root().AddComponent<CanvasGroup>();
    Text& label = UiFactory::CreateText(Root(), "Gold", "", 48, {300, 100});
    UiTween::Fade(image, 0.0f, 0.5f).SetEase(Ease::Linear);
    UiTween::Fade(group, 0.5f, 0.5f).SetEase(Ease::Linear);
    UiTween::AnchorPos(rect, {200, 100}, 0.5f).SetEase(Ease::Linear);
    UiTween::Count(label, 100, 150, 0.5f).SetEase(Ease::Linear);
    // Count writes its start value at once, before a frame has run.
    EXPECT_EQ(label.GetText(), "100");
    Step(15); // half way
    EXPECT_NEAR(image.Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(group.alpha, 0.75f, 1e-4f);
    EXPECT_NEAR(rect.AnchoredPosition().x, Lerp(540, 200, 0.5f), 1e-2f);
    // With linear easing half the time is half the way: 100 + 50 * 0.5 = 125.
    EXPECT_EQ(label.GetText(), "125");
    Step(15);
    EXPECT_FLOAT_EQ(image.Alpha(), 0);
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(200, 100));
    EXPECT_EQ(label.GetText(), "150");
    // Killing by the component stops its tweens; destroying it drops them.
    UiTween::Color(image, Color(1, 0, 0, 1), 1);
    // One tween is stopped: the finished fade on the same image no longer counts.
    EXPECT_EQ(Tween::Kill(image), 1);
    UiTween::Color(image, Color(1, 0, 0, 1), 1);
    scene->Destroy(image.GetObject());
    // 90 frames are 1.5 s, past the end of the 1 s tween, so a tween that outlived its image would
    // be caught writing to it. Neither image nor rect may be used after this step.
    Step(90);
}

} // namespace
