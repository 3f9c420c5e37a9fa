// The panel base (show and hide hooks, notifications, input, the slide) and the panel manager
// (one state panel at a time, the currency overlay, panels opened at full cover, the start button).
#include "UiFixture.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/ui/ExtensionMethod.h"
#include "game/ui/FadePanel.h"
#include "game/ui/FlowPanels.h"
#include "game/ui/UIManager.h"

#include <cmath>

using namespace Game;
using Engine::Vec2;

namespace {

// Sends state events, button taps and game manager calls at recording panels, and reads back which
// panels are shown, what each hide was told and in what order things ran. The recording panel adds
// a count and a list to the two hooks and leaves the rest to the base class. The manager's fixture
// wires everything to an inactive manager object; `Start` switches it on and runs one frame, so a
// test that alters the wiring or needs a game manager does so before that call. Some tests raise
// state events directly, others through a real game manager.
class RecordingPanel : public UIPanel {
public:
    int shows = 0;
    std::vector<bool> hides; // the `faded` of every hide
protected:
    void OnShowPanel() override {
        UIPanel::OnShowPanel();
        ++shows;
    }
    void OnHidePanel(bool faded) override {
        UIPanel::OnHidePanel(faded);
        hides.push_back(faded);
    }
};

class PanelTest : public Testing::UiTest {};

TEST_F(PanelTest, ShowAndHideRunTheirHookAndNoticeEveryTime) {
    auto& panel = MakePanel<RecordingPanel>("Panel");
    int shown = 0, hidden = 0;
    panel.OnPanelShown.Add(&shown, [&] { ++shown; });
    panel.OnPanelShown.Add(&shown, [&] { ++shown; }); // added twice: runs twice
    panel.OnPanelHidden.Add(&hidden, [&] { ++hidden; });

    panel.ShowPanel();
    // Showing a shown panel is not skipped: hook and notice run again, so two listeners times two
    // shows give 4. Hiding twice works the same way.
    panel.ShowPanel();
    EXPECT_TRUE(panel.IsShown());
    EXPECT_EQ(panel.shows, 2);
    EXPECT_EQ(shown, 4);
    EXPECT_TRUE(panel.GetObject().ActiveSelf());
    EXPECT_TRUE(panel.CanvasGroup().Interactable());
    EXPECT_TRUE(panel.CanvasGroup().BlocksRaycasts());

    panel.HidePanel(true);
    panel.HidePanel(false);
    EXPECT_FALSE(panel.IsShown());
    EXPECT_EQ(panel.hides, (std::vector<bool>{true, false}));
    EXPECT_EQ(hidden, 2);
    EXPECT_FALSE(panel.GetObject().ActiveSelf());
    EXPECT_FALSE(panel.CanvasGroup().Interactable());
    EXPECT_FALSE(panel.CanvasGroup().BlocksRaycasts());
}

TEST_F(PanelTest, MovePanelSlidesAcrossItsOwnWidthInAQuarterSecond) {
    struct Case {
        UIMoveDirection direction;
        float fromX, toX;
    } cases[] = {
        {UIMoveDirection::LeftIn, 1080, 0},
        {UIMoveDirection::RightIn, -1080, 0},
        {UIMoveDirection::LeftOut, 0, 1080},
        {UIMoveDirection::RightOut, 0, -1080},
    };
    for (const Case& c : cases) {
        auto& panel = MakePanel<UIPanel>("Page");
        auto* rect = panel.GetObject().GetComponent<Engine::UI::RectTransform>();
        // The height starts off at 300 so that the later check for 0 proves the slide sets y
        // itself, and x starts at 0 so that the In cases must jump to their start at 1080 or
        // -1080.
        rect->SetAnchoredPosition({0, 300});
        panel.MovePanel(c.direction);
        Step(); // one frame in: just off the start, on the way to the end
        const float x = rect->AnchoredPosition().x;
        // One frame is 1/60 s of 0.25 s, about 7 % of the time, or 72 of 1080 units at an even
        // pace; the tolerance of 162 leaves room for easing.
        EXPECT_NEAR(x, c.fromX, 1080 * 0.15f) << Engine::EnumToString(c.direction);
        EXPECT_LT(std::fabs(c.toX - x), 1080.0f) << Engine::EnumToString(c.direction);
        EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 0) << "the slide keeps the page on the line";
        // 1 + 14 frames make 15/60 = 0.25 s, the whole slide, so x must now be exactly at the end.
        Step(14);
        EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, c.toX) << Engine::EnumToString(c.direction);
        EXPECT_TRUE(panel.GetObject().ActiveSelf()) << "a slide neither shows nor hides";
        scene->Destroy(panel.GetObject());
        Step();
    }
}

// ---------------------------------------------------------------- manager

class UIManagerTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (auto* slot : {&intro, &loading, &menu, &gameplay, &success, &fail, &offline, &currency})
            *slot = &MakePanel<RecordingPanel>("Panel");
        cover = &MakeFade();
        // A child of the menu panel, so it can be tapped only while the menu is active.
        start = &MakeButton("Start", &menu->GetObject());

        Engine::SceneObject& o = scene->CreateObject("UI");
        // Inactive until `Start`, so that a test can still change a reference, as the one without
        // a cover does, before the manager runs.
        o.SetActive(false);
        manager = &o.AddComponent<UIManager>();
        manager->introPanel = intro;
        manager->loadingPanel = loading;
        manager->menuPanel = menu;
        manager->gameplayPanel = gameplay;
        manager->finishSuccessPanel = success;
        manager->finishFailPanel = fail;
        manager->noConnectionPanel = offline;
        manager->currencyPanel = currency;
        manager->fadePanel = cover;
        manager->startBattle = start;
    }

    FadePanel& MakeFade() {
        Engine::SceneObject& o = MakeRect("Fade", {1080, 1920});
        o.AddComponent<Engine::UI::CanvasGroup>();
        auto& fade = o.AddComponent<FadePanel>();
        Engine::SceneObject& full = MakeRect("Full", {1080, 1920}, &o);
        fade.fullImage = &full.AddComponent<Engine::UI::Image>();
        full.SetActive(true);
        fade.fadeType = FadePanel::FadeType::VerticalFade;
        o.SetActive(true);
        return fade;
    }

    // The state machine, switched on after the manager so both start in the same frame.
    GameManager& MakeGameManager(std::vector<PanelTransition> pairs, bool checkConnection = false) {
        Engine::SceneObject& o = scene->CreateObject("Managers");
        o.SetActive(false);
        auto& gm = o.AddComponent<GameManager>();
        gm.fadeTransitionList = std::move(pairs);
        auto settings = std::make_shared<GameSettings>();
        settings->checkInternetConnection = checkConnection;
        gm.gameSettings.asset = settings;
        o.SetActive(true);
        return gm;
    }

    // Call `MakeGameManager` first if the test needs one: the single frame here is then the first
    // for both.
    void Start() {
        manager->GetObject().SetActive(true);
        Step();
    }

    // The currency overlay is left out because it is shown beside the gameplay panel and would
    // raise the count to 2 there.
    std::vector<RecordingPanel*> StatePanels() const {
        return {loading, menu, gameplay, success, fail, offline, intro};
    }
    int ShownStatePanels() const {
        int n = 0;
        for (auto* p : StatePanels())
            n += p->IsShown() ? 1 : 0;
        return n;
    }

    RecordingPanel *intro, *loading, *menu, *gameplay, *success, *fail, *offline, *currency;
    FadePanel* cover = nullptr;
    Engine::UI::Button* start = nullptr;
    UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, EachStateShowsExactlyItsPanel) {
    Start();
    struct Case {
        GameState state;
        RecordingPanel* panel;
    } cases[] = {
        {GameState::Intro, intro},
        {GameState::Loading, loading},
        {GameState::Menu, menu},
        {GameState::Gameplay, gameplay},
        {GameState::FinishSuccess, success},
        {GameState::FinishFail, fail},
        {GameState::NoConnection, offline},
        {GameState::Menu, menu},
    };
    // Follows the loop, so each event names the state that was really left; Menu comes twice to
    // show that a panel opens again after being hidden.
    GameState old = GameState::None;
    for (const Case& c : cases) {
        EventManager::OnGameStateChanged(old, c.state);
        EXPECT_TRUE(c.panel->IsShown()) << Engine::EnumToString(c.state);
        EXPECT_EQ(ShownStatePanels(), 1) << Engine::EnumToString(c.state);
        EXPECT_EQ(currency->IsShown(), c.state == GameState::Gameplay) << Engine::EnumToString(c.state);
        old = c.state;
    }
    EventManager::OnGameStateChanged(old, GameState::None);
    EXPECT_EQ(ShownStatePanels(), 0) << "None hides every managed panel";
}

TEST_F(UIManagerTest, TheCurrencyOverlayLeavesPlayFadedAndPanelsAreHiddenUnfaded) {
    Start();
    EventManager::OnGameStateChanged(GameState::Menu, GameState::Gameplay);
    EXPECT_TRUE(gameplay->IsShown());
    EXPECT_TRUE(currency->IsShown());
    EventManager::OnGameStateChanged(GameState::Gameplay, GameState::FinishSuccess);
    EXPECT_FALSE(currency->IsShown());
    // Only the last hide counts, as the manager may have hidden panels at its start too; the
    // assert guards `back()`, which needs a non-empty list.
    ASSERT_FALSE(currency->hides.empty());
    EXPECT_TRUE(currency->hides.back()) << "the overlay is hidden with faded = true";
    ASSERT_FALSE(gameplay->hides.empty());
    EXPECT_FALSE(gameplay->hides.back()) << "state panels are hidden with faded = false";
}

TEST_F(UIManagerTest, TheStartForcedHideLeavesTheIntroOnScreen) {
    // The state machine enters Intro at its first frame, possibly before the manager's.
    MakeGameManager({});
    // No event is raised by the test: Intro comes from the game manager during this one frame, and
    // the manager's own hiding at the start must not undo it.
    Start();
    EXPECT_TRUE(intro->IsShown());
    EXPECT_EQ(ShownStatePanels(), 1);
    EXPECT_FALSE(currency->IsShown());
}

TEST_F(UIManagerTest, AFadePairOpensThePanelAtFullCoverAfterTheStateListeners) {
    GameManager& gm = MakeGameManager({{GameState::FinishSuccess, GameState::Menu}});
    Start();
    // The one pair starts at FinishSuccess, so this step towards it matches none and is done at
    // once, without a frame.
    EventManager::OnGameplayFinished(true);
    ASSERT_EQ(gm.CurrentGameState(), GameState::FinishSuccess);
    ASSERT_TRUE(success->IsShown());

    std::vector<std::string> order;
    // Registered after the manager has started, so a menu opened by an earlier listener to the
    // same event would already be visible here.
    EventManager::GameStateChanged().Add(&order, [&](GameState, GameState now) {
        order.push_back("changed:" + Engine::EnumToString(now));
        EXPECT_FALSE(menu->IsShown()) << "the listeners run before the menu panel opens";
        EXPECT_FLOAT_EQ(cover->GetObject().GetComponent<Engine::UI::CanvasGroup>()->Alpha(), 1.0f);
    });
    menu->OnPanelShown.Add(&order, [&] { order.push_back("menu shown"); });
    gm.ReturnMenu();
    EXPECT_TRUE(order.empty()) << "nothing changes before the cover has closed";
    EXPECT_TRUE(success->IsShown());
    Step(20); // 0.33 s: still closing
    EXPECT_TRUE(order.empty());
    Step(15); // past 0.5 s: covered
    EXPECT_EQ(order, (std::vector<std::string>{"changed:Menu", "menu shown"}));
    EXPECT_EQ(ShownStatePanels(), 1);
    // The lambda holds a reference to the local `order`, so it must leave the shared event before
    // `order` is gone.
    EventManager::GameStateChanged().Remove(&order);
}

TEST_F(UIManagerTest, WithoutACoverAFadePairStillChanges) {
    manager->fadePanel = nullptr;
    GameManager& gm = MakeGameManager({{GameState::Intro, GameState::Loading}});
    Start();
    Engine::LogCapture log;
    gm.ShowLoading();
    // No frame has run since the call: the pair matches, but the change is made immediately when
    // there is no cover to wait for.
    EXPECT_TRUE(loading->IsShown());
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "fadePanel"), 1);
}

TEST_F(UIManagerTest, TheStartButtonWhileOfflineLeadsToTheNoConnectionPanel) {
    GameManager& gm = MakeGameManager({}, /*checkConnection*/ true);
    Start();
    gm.ShowLoading();
    gm.OpenMenu();
    ASSERT_TRUE(menu->IsShown());
    Step(); // the start button's area takes part in hit-tests from the next layout
    // Goes offline only once the menu is open, so it is the tap that meets the lost connection and
    // not the way there.
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    int clicks = 0;
    ExtensionMethod::OnButtonClicked().Add(&clicks, [&] { ++clicks; });
    Tap(*start);
    EXPECT_EQ(gm.CurrentGameState(), GameState::NoConnection);
    EXPECT_TRUE(offline->IsShown());
    EXPECT_EQ(ShownStatePanels(), 1);
    EXPECT_EQ(clicks, 1) << "the start button has the click sound";
}

} // namespace
