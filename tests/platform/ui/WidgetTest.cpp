/*
 * Drives the input field, drop-down, slider and text label through the same scene, finger and
 * keyboard feeds a running game uses, and checks both their state and the events they raise. Each
 * test builds its widget on the fixture's canvas, wires child labels or rectangles into it by
 * hand, then acts through setters, taps or fed keys. Fed keys take effect when a frame runs, so a
 * Step comes between feeding and checking. Listeners append to local vectors, which lets a test
 * compare the exact order and number of notifications, including none after a quiet setter.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyboardFeed.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

using Engine::UI::Image;

class WidgetTest : public Testing::UiTest {
protected:
    // The box spans x 240 to 840 and y 890 to 1030, so a tap at (540, 960) lands on the field and
    // one at (100, 100) misses it.
    InputField& Field() {
        Image& bg = Box(Root(), "Name", {540, 960}, {600, 140});
        InputField& field = bg.GetObject().AddComponent<InputField>();
        Text& label = UiFactory::CreateText(bg.GetObject(), "Text", "", 48, {600, 140});
        Text& hint = UiFactory::CreateText(bg.GetObject(), "Placeholder", "Your name", 48, {600, 140});
        field.textComponent = Ref<Text>(&label);
        field.placeholder = Ref<Graphic>(&hint);
        return field;
    }
};

TEST_F(WidgetTest, AnInputFieldTakesTypedTextAndTellsEveryEdit) {
    InputField& field = Field();
    std::vector<std::string> changes, ends, keyboards;
    field.onValueChanged.Add(this, [&](const std::string& s) { changes.push_back(s); });
    field.onEndEdit.Add(this, [&](const std::string& s) { ends.push_back(s); });
    KeyboardFeed::OnKeyboardRequested().Add(this, [&](const std::string& s) { keyboards.push_back(s); });

    // Set without notice: the text changes, nobody hears of it.
    field.SetTextWithoutNotify("You");
    EXPECT_EQ(field.GetText(), "You");
    EXPECT_TRUE(changes.empty());
    Step();
    EXPECT_FALSE(field.placeholder->IsEnabled());

    // Typing before it is selected goes nowhere.
    KeyboardFeed::FeedText("x");
    // This frame uses up the "x" while nothing is focused. Without it the letter would still be
    // waiting when the tap below selects the field.
    Step();
    EXPECT_EQ(field.GetText(), "You");

    Tap({540, 960});
    EXPECT_TRUE(field.IsFocused());
    // Gaining focus asks for the keyboard once and hands over the text already in the field.
    ASSERT_EQ(keyboards.size(), 1u);
    EXPECT_EQ(keyboards[0], "You");
    KeyboardFeed::FeedText("r");
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backspace);
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backspace);
    KeyboardFeed::FeedText("\xC3\xA9"); // é, two bytes, one character
    Step();
    EXPECT_EQ(field.GetText(), "Yo\xC3\xA9");
    // All four edits were fed before a single frame, yet each is reported in order: "You" gains
    // "r", loses two characters, then gains the accented letter.
    EXPECT_EQ(changes, (std::vector<std::string>{"Your", "You", "Yo", "Yo\xC3\xA9"}));
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backspace); // the whole character goes
    Step();
    EXPECT_EQ(field.GetText(), "Yo");

    // Clearing raises an empty name; Enter ends the edit and lets go of the keyboard.
    field.SetText("");
    // Read before the next Step, because SetText notifies at once; the placeholder is checked
    // after a frame.
    EXPECT_EQ(changes.back(), "");
    Step();
    EXPECT_TRUE(field.placeholder->IsEnabled());
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Enter);
    Step();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{""}));
    // A press elsewhere after selecting again ends it too.
    Tap({540, 960});
    Tap({100, 100});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ends.size(), 2u);
}

// Input and expectation are UTF-8 bytes, while the limit counts characters: four two-byte letters
// with a limit of 3 leave six bytes. A limit of 0 means unlimited.
struct FilterCase {
    const char* name;
    InputField::ContentType type;
    int limit;
    const char* input;
    const char* expect;
};

TEST_F(WidgetTest, AnInputFieldKeepsOnlyWhatItAccepts) {
    using T = InputField::ContentType;
    // The "d" is a separate literal because a hex escape takes in every hex digit after it, so
    // \x7f followed by d would read as one larger number. In the integer case only the leading
    // minus survives.
    const FilterCase cases[] = {
        {"one line", T::Standard, 0,
         "a\nb\tc\x7f"
         "d",
         "abcd"},
        {"limit in characters", T::Standard, 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"broken bytes", T::Standard, 0, "ok\xFF\xFE!", "ok!"},
        {"integer", T::IntegerNumber, 0, "-12a3-4", "-1234"},
        {"alphanumeric", T::Alphanumeric, 0, "a b_C9!", "abC9"},
        {"name", T::Name, 0, "Jo-Ann O'Neil<script>", "Jo-Ann O'Neilscript"},
    };
    InputField& field = Field();
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Type and limit go in before the text, so each input is filtered under its own case's
        // rules although all cases share one field.
        field.contentType = c.type;
        field.characterLimit = c.limit;
        field.SetText(c.input);
        EXPECT_EQ(field.GetText(), c.expect);
    }
}

TEST_F(WidgetTest, ADropdownChoosesFromItsListAndCanChangeQuietly) {
    Image& bg = Box(Root(), "Quality", {540, 1200}, {500, 140});
    Dropdown& dropdown = bg.GetObject().AddComponent<Dropdown>();
    Text& caption = UiFactory::CreateText(bg.GetObject(), "Caption", "", 48, {500, 140});
    dropdown.captionText = Ref<Text>(&caption);
    dropdown.AddOptions({"Low", "Mid", "High"});
    std::vector<int> changes;
    dropdown.onValueChanged.Add(this, [&](int v) { changes.push_back(v); });

    dropdown.SetValueWithoutNotify(2);
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(caption.GetText(), "High");
    EXPECT_TRUE(changes.empty());
    // Clamping 7 gives 2, which is already the value, so no event follows. The -3 below clamps to
    // 0, a real change, and listeners receive the clamped number.
    dropdown.SetValue(7); // clamped to the last option
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_TRUE(changes.empty());
    dropdown.SetValue(-3);
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(changes, (std::vector<int>{0}));

    // Open the list with a tap and choose the second row; the list goes away.
    Tap({540, 1200});
    ASSERT_TRUE(dropdown.IsExpanded());
    Step();
    SceneObject* list = Root().Find("Dropdown List");
    ASSERT_NE(list, nullptr);
    // Rows are numbered from zero, so "Item 1" is the second option and choosing it gives value 1.
    SceneObject* item = list->Find("Panel/Item 1");
    ASSERT_NE(item, nullptr);
    auto corners = item->GetComponent<RectTransform>()->WorldCorners();
    Vec2 middle((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    // The box is 140 high around y 1200, so its lower edge is at 1130.
    EXPECT_LT(middle.y, 1200 - 70); // below the drop-down
    Tap(middle);
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(caption.GetText(), "Mid");
    EXPECT_EQ(changes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(dropdown.IsExpanded());
    Step();
    EXPECT_EQ(Root().Find("Dropdown List"), nullptr);

    // A press beside an open list closes it without a choice.
    Tap({540, 1200});
    ASSERT_TRUE(dropdown.IsExpanded());
    Tap({40, 40});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 1);
    // No options: a value reads 0 and nothing breaks.
    dropdown.ClearOptions();
    dropdown.SetValue(3);
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(caption.GetText(), "");
}

TEST_F(WidgetTest, ASliderFollowsTheFingerAndClampsItsValue) {
    // The track runs from x 140 to 940; the slider positions below are measured from that left
    // edge.
    Image& track = Box(Root(), "Track", {540, 960}, {800, 60});
    Slider& slider = track.GetObject().AddComponent<Slider>();
    RectTransform& area = UiFactory::CreateStretched(track.GetObject(), "Fill Area");
    RectTransform& fill = UiFactory::CreateRect(area.GetObject(), "Fill", {0, 0});
    fill.GetObject().AddComponent<Image>();
    slider.fillRect = Ref<RectTransform>(&fill);
    std::vector<float> values;
    slider.onValueChanged.Add(this, [&](float v) { values.push_back(v); });
    Step();

    slider.SetValueWithoutNotify(0.25f);
    EXPECT_TRUE(values.empty());
    // A quarter of the 800 wide track. No frame runs in between, so the quiet setter must be
    // enough to move the fill.
    EXPECT_NEAR(fill.Width(), 200, 1e-3f);
    slider.SetValue(5);
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    slider.SetValue(NAN);
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    EXPECT_EQ(values, (std::vector<float>{1, 0}));

    // 600 units from the left edge, and 600 / 800 = 0.75.
    Down({540 - 400 + 600, 960});
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-4f);
    MoveTo({540 + 600, 960}); // beyond the end
    Up({540 + 600, 960});
    EXPECT_FLOAT_EQ(slider.Value(), 1);

    // A progress bar: not interactable, so presses leave it alone.
    slider.SetInteractable(false);
    // This point is on the track and would give 100 / 800 = 0.125 if the slider still took
    // presses.
    Tap({540 - 300, 960});
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    slider.wholeNumbers = true;
    slider.maxValue = 10;
    // Setting from code still works while presses are ignored, and 3.6 rounds to 4.
    slider.SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 4);
}

TEST_F(WidgetTest, ATextLabelMapsItsFontAndShrinksToFit) {
    Text& label = UiFactory::CreateText(Root(), "Money", "1234567", 200, {300, 100});
    EXPECT_EQ(label.Face(), Font::Face::Bold);
    label.font = "FontAwesome";
    EXPECT_EQ(label.Face(), Font::Face::Icons);
    label.font = "Comfortaa-Regular";
    EXPECT_EQ(label.Face(), Font::Face::Regular);
    {
        LogCapture log;
        label.font = "Papyrus";
        EXPECT_EQ(label.Face(), Font::Face::Bold);
        EXPECT_EQ(label.Face(), Font::Face::Bold);
        EXPECT_EQ(log.Count(Log::Level::Error, "Papyrus"), 1); // once, not every frame
    }
    label.font = "Comfortaa-Bold";
    EXPECT_FLOAT_EQ(label.UsedFontSize(), 200);
    label.bestFit = true;
    label.maxSize = 200;
    label.minSize = 10;
    // With wrapping off the text must fit the 300 width on one line, so only a smaller size can
    // help.
    label.wrap = false;
    float fitted = label.UsedFontSize();
    EXPECT_LT(fitted, 200);
    EXPECT_GE(fitted, 10);
    EXPECT_LE(Font::Get(Font::Face::Bold).Measure(label.GetText(), fitted), 300 + 0.5f);
    label.SetText("1");
    // The fit follows the current text, so one digit gets a larger size than seven.
    EXPECT_GT(label.UsedFontSize(), fitted);

    // Sizes from bad content draw nothing rather than something broken.
    label.bestFit = false;
    for (float size : {0.0f, -5.0f, NAN, INFINITY}) {
        SCOPED_TRACE(size);
        label.fontSize = size;
        EXPECT_GE(label.PreferredWidth(), 0);
        // Comparisons with NaN are false, so this bound rejects NaN as well as infinity.
        EXPECT_LE(label.UsedFontSize(), 2000);
        UiDrawList list;
        Ui().BuildDrawList(list);
        for (auto& c : list.Commands())
            EXPECT_TRUE(std::isfinite(c.textStyle.size));
    }
}

} // namespace
