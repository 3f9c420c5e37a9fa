#include "UiTestSupport.h"

#include "platform/services/DebugConsole.h"
#include "platform/ui/DebugConsoleView.h"
#include "platform/ui/KeyboardFeed.h"
#include "platform/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class Knobs : public Component {
public:
    int level = 3;
    bool godMode = false;
    int wins = 0;
    void Win() { ++wins; }
    static void Reflect(TypeBuilder<Knobs>& t) {
        t.Field("level", &Knobs::level).Field("godMode", &Knobs::godMode).Action("Win", &Knobs::Win);
    }
};

class DebugConsoleViewTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        knobs = &scene->CreateObject("Knobs").AddComponent<Knobs>();
        DebugConsole::Register("Cheats", DebugOptionSet::Of(Ref<Knobs>(knobs)));
        DebugConsoleView::SetAllowed(true);
    }
    void TearDown() override {
        DebugConsole::Unregister("Cheats");
        UiTest::TearDown();
    }
    // Taps the middle of the console's button with this label.
    bool Press(const std::string& label) {
        DebugConsoleView* view = DebugConsoleView::Find(*scene);
        if (!view) return false;
        std::vector<Button*> buttons;
        view->GetObject().GetComponentsInChildren(buttons);
        for (Button* b : buttons) {
            SceneObject* l = b->GetObject().Find("Label");
            if (b->GetObject().IsDestroyRequested() || !l || l->GetComponent<Text>()->GetText() != label)
                continue;
            auto c = b->GetObject().GetComponent<RectTransform>()->WorldCorners();
            Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
            return true;
        }
        return false;
    }
    Knobs* knobs = nullptr;
};

TEST_F(DebugConsoleViewTest, TheConsoleKeyOpensAndClosesIt) {
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backquote);
    Step();
    EXPECT_TRUE(DebugConsoleView::IsOpen(*scene));
    KeyboardFeed::FeedKey(KeyboardFeed::Key::F1);
    Step();
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
}

TEST_F(DebugConsoleViewTest, AHeldTopLeftCornerOpensItOnTouchScreens) {
    // Held a little short of 1.5 s: nothing; then long enough: open, once per press.
    Down({40, 1880});
    Step(80);
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
    Step(20);
    EXPECT_TRUE(DebugConsoleView::IsOpen(*scene));
    Step(120);
    EXPECT_TRUE(DebugConsoleView::IsOpen(*scene));
    Up({40, 1880});
    // A hold elsewhere or one that wanders off does nothing.
    DebugConsoleView::Close(*scene);
    Down({540, 960});
    Step(100);
    Up({540, 960});
    Down({40, 1880});
    MoveTo({400, 1500});
    Step(100);
    Up({400, 1500});
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
}

// A build that does not allow the console: no gesture opens it.
TEST_F(DebugConsoleViewTest, WhereTheBuildDoesNotAllowItNothingOpensIt) {
    DebugConsoleView::SetAllowed(false);
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backquote);
    Step();
    Down({40, 1880});
    Step(120);
    Up({40, 1880});
    Step();
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
    EXPECT_EQ(DebugConsoleView::Find(*scene), nullptr);
}

// While it is open, game time stands still; closing gives back the scale that was set.
TEST_F(DebugConsoleViewTest, TheGameIsPausedWhileItIsOpen) {
    scene->GetTime().timeScale = 0.5f;
    KeyboardFeed::FeedKey(KeyboardFeed::Key::Backquote);
    Step();
    ASSERT_TRUE(DebugConsoleView::IsOpen(*scene));
    EXPECT_EQ(scene->GetTime().timeScale, 0.0f);
    const double gameTime = scene->GetTime().time;
    Step(30);
    EXPECT_EQ(scene->GetTime().time, gameTime);
    ASSERT_TRUE(Press("Close"));
    Step();
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));
    EXPECT_EQ(scene->GetTime().timeScale, 0.5f);
}

TEST_F(DebugConsoleViewTest, ItRunsActionsAndEditsOptions) {
    DebugConsoleView::Open(*scene);
    Step();
    DebugConsoleView* view = DebugConsoleView::Find(*scene);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Page(), "");
    ASSERT_TRUE(Press("Cheats"));
    Step();
    EXPECT_EQ(view->Page(), "Cheats");
    ASSERT_TRUE(Press("Win"));
    Step();
    EXPECT_EQ(knobs->wins, 1);
    ASSERT_TRUE(Press("+"));
    Step();
    ASSERT_TRUE(Press("+"));
    Step();
    EXPECT_EQ(knobs->level, 5);
    ASSERT_TRUE(Press("godMode: off"));
    Step();
    EXPECT_TRUE(knobs->godMode);
    ASSERT_TRUE(Press("Back"));
    Step();
    EXPECT_EQ(view->Page(), "");
    // The console covers everything: a press on a button of the game beneath does nothing.
    ASSERT_TRUE(Press("Close"));
    Step();
    EXPECT_FALSE(DebugConsoleView::IsOpen(*scene));

    // Options whose object is gone report it instead of crashing.
    DebugConsoleView::Open(*scene);
    view->ShowOptions("Cheats");
    scene->DestroyImmediate(knobs->GetObject());
    knobs = nullptr;
    Step();
    ASSERT_TRUE(Press("Win"));
    Step();
    EXPECT_FALSE(view->LastMessage().empty());
}

TEST_F(DebugConsoleViewTest, ItSwallowsPressesMeantForTheGame) {
    Button& play = UiFactory::CreateButton(Root(), "Play", "Play", {400, 200});
    int clicks = 0;
    play.onClick.Add(this, [&] { ++clicks; });
    DebugConsoleView::Open(*scene);
    Step();
    Tap({540, 960 - 600}); // beside the console's list, over nothing of the console but its cover
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    DebugConsoleView::Close(*scene);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

} // namespace
