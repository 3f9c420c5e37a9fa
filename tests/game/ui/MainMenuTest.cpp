// The main menu's per-second tick (real time, one routine per showing) and the bottom bar's tabs.
#include "game/retention/MainMenu.h"
#include "UiFixture.h"
#include "game/retention/BottomMenuController.h"
#include "game/ui/ExtensionMethod.h"

using namespace Game;

namespace {

// Checks the menu's once-a-second tick and the bottom bar that switches tabs and pages. The tick
// tests count calls to a listener over a known number of frames. The bar tests build five tabs
// around a BottomMenuController, press their buttons and watch widths, icons, captions, the
// highlight and the reported panel types. A further fixture adds shop and upgrade pages with sort
// orders, so page slides can be followed by position. A press takes effect at once, while movement
// and hiding need frames, so the tests Step to points inside and after each animation.
class MainMenuTest : public Testing::UiTest {};

TEST_F(MainMenuTest, TheTickRunsAtOnceThenEveryRealSecondAlsoWithGameTimeStopped) {
    auto& menu = MakePanel<MainMenu>("Main", false);
    std::vector<double> ticks;
    // The listener is attached while the menu is still inactive; otherwise the tick that comes
    // with enabling would be missed.
    menu.onMainMenuUpdatePerSecond.Add(&ticks,
                                       [&] { ticks.push_back(scene->GetTime().realtimeSinceStartup); });
    scene->GetTime().timeScale = 0;
    menu.GetObject().SetActive(true);
    ASSERT_EQ(ticks.size(), 1u) << "once as soon as it is enabled";
    // 182 frames are just over three seconds: the tick at the start plus three more make four.
    Step(60 * 3 + 2);
    ASSERT_EQ(ticks.size(), 4u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 1.0, 1.5 / 60) << i;
}

TEST_F(MainMenuTest, HidingStopsTheTickAndShowingStartsExactlyOne) {
    auto& menu = MakePanel<MainMenu>("Main");
    int ticks = 0;
    // The menu is already running when the listener is added, so its first immediate tick is not
    // counted. Later checks therefore compare against whileShown and not against fixed totals.
    menu.onMainMenuUpdatePerSecond.Add(&ticks, [&] { ++ticks; });
    menu.ShowPanel(); // already enabled: no second routine
    Step(61);
    const int whileShown = ticks;
    menu.HidePanel(true);
    EXPECT_FALSE(menu.IsTicking());
    Step(180);
    EXPECT_EQ(ticks, whileShown);
    menu.ShowPanel();
    // Showing the menu again ticks at once, without waiting for a frame.
    EXPECT_EQ(ticks, whileShown + 1);
    // 122 frames add two ticks to the immediate one. A routine left over from the earlier showing
    // would push the count above three.
    Step(60 * 2 + 2);
    EXPECT_EQ(ticks, whileShown + 3) << "one tick a second: a single routine";
}

// ---------------------------------------------------------------- bottom bar

class BottomBarTest : public Testing::UiTest {
protected:
    // Builds the whole bar and wires it before switching it on, since the controller selects its
    // first tab when it starts. No pages besides the main menu are assigned here, so the tests of
    // this fixture see tab changes without page changes.
    void SetUp() override {
        UiTest::SetUp();
        mainMenu = &MakePanel<MainMenu>("Main");
        Engine::SceneObject& bar = MakeRect("Bar", {1080, 220});
        const char* names[] = {"Shop", "Inventory", "Menu", "Upgrade", "Event"};
        for (int i = 0; i < 5; ++i) {
            Engine::SceneObject& tabObject = MakeRect(names[i], {180, 200}, &bar);
            // The tabs stand at -400, -200, 0, 200 and 400, which puts the menu tab in the middle;
            // 180 wide at a spacing of 200, they leave gaps of 20.
            tabObject.GetComponent<Engine::UI::RectTransform>()->SetAnchoredPosition(
                {-400.0f + 200.0f * i, 0});
            tabObject.AddComponent<Engine::UI::Image>();
            auto& button = tabObject.AddComponent<Engine::UI::Button>();
            auto& tab = tabObject.AddComponent<BottomMenuButton>();
            tab.button = &button;
            tab.rectTransform = tabObject.GetComponent<Engine::UI::RectTransform>();
            tab.layoutElement = &tabObject.AddComponent<Engine::UI::LayoutElement>();
            Engine::SceneObject& mask = MakeRect("Mask", {180, 200}, &tabObject);
            tab.mask = &mask.AddComponent<Engine::UI::LayoutElement>();
            Engine::SceneObject& icon = MakeRect("Icon", {100, 100}, &tabObject);
            tab.icon = &icon.AddComponent<Engine::UI::Image>();
            tab.infoText = &MakeText("Caption", &tabObject);
            mask.SetActive(true);
            icon.SetActive(true);
            tabObject.SetActive(true);
            tabs.push_back(&tab);
        }
        Engine::SceneObject& highlight = MakeRect("Highlight", {180, 200}, &bar);
        // Anchored to opposite corners, the highlight follows the rect of whichever tab it is
        // placed under.
        highlight.GetComponent<Engine::UI::RectTransform>()->SetAnchors({0, 0}, {1, 1});
        highlight.SetActive(true);
        controller = &bar.AddComponent<BottomMenuController>();
        controller->mainMenu = mainMenu;
        // The indices follow the order of names above, and the tests use the same numbers to pick
        // a tab.
        controller->shopButton = tabs[0];
        controller->inventoryButton = tabs[1];
        controller->menuButton = tabs[2];
        controller->upgradeButton = tabs[3];
        controller->eventButton = tabs[4];
        controller->pivot = highlight.GetComponent<Engine::UI::RectTransform>();
        // Added before the bar is switched on, so the first activation, made by the controller
        // itself, is recorded too.
        controller->OnPanelActivated.Add(
            &activated, [this](BottomMenuController::PanelType t) { activated.push_back(t); });
        bar.SetActive(true);
        Step();
    }
    using PanelType = BottomMenuController::PanelType;
    MainMenu* mainMenu = nullptr;
    // In bar order: 0 shop, 1 inventory, 2 menu, 3 upgrade, 4 event.
    std::vector<BottomMenuButton*> tabs;
    BottomMenuController* controller = nullptr;
    // Starts with the MainMenu entry from SetUp, so tests either expect it in front or look only
    // at the last entry.
    std::vector<PanelType> activated;
};

TEST_F(BottomBarTest, TheBarStartsOnTheMainMenuTab) {
    EXPECT_EQ(activated, (std::vector<PanelType>{PanelType::MainMenu}));
    EXPECT_TRUE(mainMenu->IsShown());
    EXPECT_EQ(controller->ActivePanel(), mainMenu);
    // A selected tab is 300 wide with its icon raised to 100; the others are 180 wide with their
    // caption scaled to 0.
    EXPECT_FLOAT_EQ(tabs[2]->layoutElement->PreferredWidth(), 300);
    EXPECT_FLOAT_EQ(tabs[2]->icon->GetObject().LocalPosition().y, 100);
    EXPECT_FLOAT_EQ(tabs[0]->layoutElement->PreferredWidth(), 180);
    EXPECT_FLOAT_EQ(tabs[0]->infoText->GetObject().LocalScale().x, 0);
    // The highlight marks the selection by becoming a child of the chosen tab.
    EXPECT_EQ(controller->pivot->GetObject().Parent(), &tabs[2]->GetObject());
}

TEST_F(BottomBarTest, TheUpgradeTabWidensLiftsAndTellsWithoutChangingThePage) {
    int clicks = 0;
    ExtensionMethod::OnButtonClicked().Add(&clicks, [&] { ++clicks; });
    // The listeners are told during the press itself, which is why the next two checks need no
    // Step.
    tabs[3]->button->Press();
    EXPECT_EQ(activated.back(), PanelType::Upgrade);
    EXPECT_EQ(clicks, 1) << "tabs have the click sound";
    // Five frames are 0.083 s of the 0.15 s widening, so the width must lie strictly between 180
    // and 300. Six more bring it to 0.18 s, past the end.
    Step(5); // part way
    const float mid = tabs[3]->layoutElement->PreferredWidth();
    EXPECT_GT(mid, 180);
    EXPECT_LT(mid, 300);
    Step(6); // past 0.15 s
    EXPECT_FLOAT_EQ(tabs[3]->layoutElement->PreferredWidth(), 300);
    EXPECT_FLOAT_EQ(tabs[3]->mask->PreferredWidth(), 300) << "the mask follows the width";
    EXPECT_FLOAT_EQ(tabs[3]->icon->GetObject().LocalPosition().y, 100);
    EXPECT_FLOAT_EQ(tabs[3]->infoText->GetObject().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(tabs[2]->layoutElement->PreferredWidth(), 180)
        << "the previous tab goes back to its width";
    EXPECT_FLOAT_EQ(tabs[2]->icon->GetObject().LocalPosition().y, 0);
    EXPECT_FLOAT_EQ(tabs[2]->infoText->GetObject().LocalScale().x, 0);
    EXPECT_EQ(controller->pivot->GetObject().Parent(), &tabs[3]->GetObject());
    // The position is relative to the new parent, so 0 means that the highlight has arrived at its
    // tab.
    EXPECT_NEAR(controller->pivot->GetObject().LocalPosition().x, 0, 1e-3f);
    EXPECT_TRUE(mainMenu->IsShown()) << "the visible page does not change";
    EXPECT_EQ(controller->ActivePanel(), mainMenu);
}

TEST_F(BottomBarTest, TheMainMenuTabWhileShownTellsAndMovesNothing) {
    auto* rect = mainMenu->GetObject().GetComponent<Engine::UI::RectTransform>();
    // Puts the page at a known place, so that any slide started by the press would show as a
    // change in x.
    rect->SetAnchoredPosition({0, 0});
    tabs[2]->button->Press();
    Step(20);
    // Choosing the tab that is already active is still reported, hence the second entry.
    EXPECT_EQ(activated, (std::vector<PanelType>{PanelType::MainMenu, PanelType::MainMenu}));
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 0);
    EXPECT_TRUE(mainMenu->IsShown());
}

TEST_F(BottomBarTest, SwitchedOffTheBarLeavesOnlyTheMainMenu) {
    controller->DisablePanel();
    EXPECT_TRUE(mainMenu->IsShown());
    EXPECT_FALSE(controller->pivot->GetObject().ActiveSelf());
}

// ---------------------------------------------------------------- pages of the tabs

class BottomBarPagesTest : public BottomBarTest {
protected:
    // The base fixture has already started the bar, so the pages are handed to a running
    // controller. The orders 0, 2 and 3 put the shop below the main menu and the upgrade page
    // above it; a slide's direction follows from comparing them.
    void SetUp() override {
        BottomBarTest::SetUp();
        mainMenu->order = 2;
        shop = &MakePanel<UIPanel>("ShopPage", false);
        shop->order = 0;
        upgrade = &MakePanel<UIPanel>("UpgradePage", false);
        upgrade->order = 3;
        controller->shopPanel = shop;
        controller->upgradePanel = upgrade;
        // Stores the active page as it is at the moment of the event, which shows whether the
        // switch came before the notice.
        controller->OnPanelActivated.Add(
            &activePages, [this](PanelType) { activePages.push_back(controller->ActivePanel()); });
    }
    static float X(UIPanel& page) {
        return page.GetObject().GetComponent<Engine::UI::RectTransform>()->AnchoredPosition().x;
    }
    UIPanel* shop = nullptr;
    UIPanel* upgrade = nullptr;
    std::vector<UIPanel*> activePages;
};

TEST_F(BottomBarPagesTest, AHigherPageEntersFromTheRightAndTheOldOneLeavesLeftThenHides) {
    tabs[3]->button->Press();
    EXPECT_EQ(activePages, (std::vector<UIPanel*>{upgrade})) << "told after the page changed";
    EXPECT_TRUE(upgrade->IsShown());
    // The slide takes 15 frames. At frame 6 both pages are under way; after 10 more both have
    // arrived.
    Step(6); // about 0.1 s of the 0.25 s slide
    EXPECT_GT(X(*upgrade), 0) << "coming in from the right";
    EXPECT_LT(X(*mainMenu), 0) << "leaving to the left";
    EXPECT_TRUE(mainMenu->IsShown()) << "still on screen while it slides";
    Step(10);
    EXPECT_FLOAT_EQ(X(*upgrade), 0);
    // The old page ends 1080 to the left, one full width of the bar, and is hidden only then.
    EXPECT_FLOAT_EQ(X(*mainMenu), -1080);
    EXPECT_FALSE(mainMenu->IsShown()) << "hidden once it is out";
    EXPECT_FALSE(mainMenu->GetObject().ActiveSelf());
    EXPECT_EQ(controller->ActivePanel(), upgrade);
}

TEST_F(BottomBarPagesTest, ALowerPageEntersFromTheLeftAndHomeComesBackFromTheRight) {
    tabs[0]->button->Press();
    Step(6);
    EXPECT_LT(X(*shop), 0) << "the shop's order is lower: it enters from the left";
    EXPECT_GT(X(*mainMenu), 0);
    Step(10);
    EXPECT_FALSE(mainMenu->IsShown());
    // Going home compares the orders the other way round: 2 is above the shop's 0, so the menu
    // returns from the right, although it had left to that side as well.
    tabs[2]->button->Press();
    EXPECT_TRUE(mainMenu->IsShown());
    Step(6);
    EXPECT_GT(X(*mainMenu), 0) << "home has the higher order now";
    Step(10);
    EXPECT_FLOAT_EQ(X(*mainMenu), 0);
    EXPECT_FALSE(shop->IsShown());
    EXPECT_EQ(activePages, (std::vector<UIPanel*>{shop, mainMenu}));
}

TEST_F(BottomBarPagesTest, APageChosenAgainBeforeItsSlideEndsStaysShown) {
    tabs[3]->button->Press();
    // Five frames in, the main menu is still sliding out and due to be hidden at the end. Choosing
    // it again must cancel that hiding; the 30 frames that follow outlast both slides.
    Step(5);
    tabs[2]->button->Press();
    Step(30);
    EXPECT_TRUE(mainMenu->IsShown());
    EXPECT_FLOAT_EQ(X(*mainMenu), 0) << "the later slide ends last";
    EXPECT_FALSE(upgrade->IsShown());
    EXPECT_EQ(controller->ActivePanel(), mainMenu);
}

TEST_F(BottomBarPagesTest, ATabWithoutAPageLeavesTheVisibleOne) {
    // The event tab has no page assigned, so the press may change the tab but must leave the
    // visible page and its position alone.
    tabs[4]->button->Press();
    Step(30);
    EXPECT_TRUE(mainMenu->IsShown());
    EXPECT_FLOAT_EQ(X(*mainMenu), 0);
    EXPECT_EQ(controller->ActivePanel(), mainMenu);
}

TEST_F(BottomBarPagesTest, PagesStartHiddenAndStayHiddenWithTheBarOff) {
    // Shown by hand, past the controller, so that hiding it is really the work of DisablePanel.
    upgrade->ShowPanel();
    controller->DisablePanel();
    EXPECT_FALSE(upgrade->IsShown());
    EXPECT_TRUE(mainMenu->IsShown());
}

} // namespace
