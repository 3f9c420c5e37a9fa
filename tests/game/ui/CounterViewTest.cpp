// The counters' on-screen side: an earning's world or viewport point mapped into the coin pool's
// rectangle (so coins start where the money was earned and fly into the counter), the label and
// the icon; the tap area that starts a level; the tutorial hand that follows the finger.
#include "UiFixture.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/HandController.h"
#include "game/runner/InputHandler.h"
#include "game/runner/TapToStart.h"
#include "game/ui/CurrencyCounterView.h"
#include "platform/core/Template.h"

using namespace Game;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Builds the currency manager, a pooled counter and the touch helpers on a test canvas, then
// checks what reaches the screen. An earning enters through a static call on the manager, the
// counter takes coins from its pool, and the view maps the starting point into the icon's
// rectangle and later updates the label and icon. The touch tests feed pointer presses and step
// frames, reading the game state or the hand's two images. Objects are given their references
// before they are switched on, as they may read them when they wake.
class CounterViewTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::SceneObject& eye = scene->CreateObject("Camera");
        eye.SetPosition({0, 2, -10});
        eye.AddComponent<Engine::Camera>();

        // One template serves both the currency data and the pool below, so the coins the pool
        // hands out are those the data names.
        auto coin = [] {
            auto root = std::make_unique<Engine::SceneObject>("Coin");
            root->AddComponent<Engine::UI::RectTransform>().SetSizeDelta({80, 80});
            root->AddComponent<Engine::UI::Image>();
            std::vector<std::unique_ptr<Engine::SceneObject>> roots;
            roots.push_back(std::move(root));
            return Engine::Template::FromObjects("Coins/Test", std::move(roots));
        }();
        auto data = std::make_shared<CurrencyData>();
        (*data)[CurrencyType::Gold] = {0, "Icon/star", {"Coins/Test", coin}};
        Engine::SceneObject& managers = scene->CreateObject("Managers");
        // The manager stays off until its currency data is in place.
        managers.SetActive(false);
        managers.AddComponent<CurrencyManager>().currencyData.asset = data;
        managers.SetActive(true);

        // The counter's icon sits 300 left of and 800 above the screen's centre.
        Engine::SceneObject& pill = MakeRect("Gold", {320, 110});
        Engine::SceneObject& iconObject = MakeRect("Icon", {96, 96}, &pill);
        iconObject.GetComponent<Engine::UI::RectTransform>()->SetAnchoredPosition({-300, 800});
        icon = &iconObject.AddComponent<Engine::UI::Image>();
        label = &MakeText("Amount", &pill);
        iconObject.SetActive(true);
        pill.SetActive(true);

        Engine::SceneObject& counterObject = scene->CreateObject("Counter");
        counterObject.SetActive(false);
        Engine::SceneObject& poolObject = scene->CreateObject("Pool", &counterObject);
        pool = &poolObject.AddComponent<ObjectPool>();
        pool->poolSize = 3;
        pool->poolObject.asset = coin;
        // The coins become children of the icon, so their local positions are measured from its
        // centre. With the icon at (-300, 800), the middle of the screen is (300, -800) in pool
        // coordinates, the figure the tests expect.
        pool->poolParent = &iconObject;
        counter = &counterObject.AddComponent<CurrencyController>();
        counter->currencyType = CurrencyType::Gold;
        counter->currencyPool = pool;
        view = &counterObject.AddComponent<CurrencyCounterView>();
        view->currencyText = label;
        view->currencyIcon = icon;
        // Switched on last, once the pool, label and icon are connected; the step after it lets
        // the counter write its first label.
        counterObject.SetActive(true);
        Step();
    }
    std::vector<Engine::SceneObject*> Coins() const {
        std::vector<Engine::SceneObject*> out;
        // Only active children count, so a coin the pool has switched off is no longer listed.
        for (auto& c : icon->GetObject().Children())
            if (c->ActiveSelf()) out.push_back(c.get());
        return out;
    }

    Engine::UI::Image* icon = nullptr;
    Engine::UI::Text* label = nullptr;
    ObjectPool* pool = nullptr;
    CurrencyController* counter = nullptr;
    CurrencyCounterView* view = nullptr;
};

TEST_F(CounterViewTest, EarningPointsMapIntoThePoolRectangle) {
    // The camera stands at (0, 2, -10), so (0, 2, 5) lies on its axis and has to land on the same
    // spot as the viewport's centre.
    struct Case {
        const char* name;
        Vec3 local;
    } cases[] = {
        {"straight ahead of the camera", view->WorldPointToPool(Vec3(0, 2, 5))},
        {"the viewport's centre", view->ViewportPointToPool(Vec2(0.5f, 0.5f))},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.local.x, 300, 0.5f) << c.name;
        EXPECT_NEAR(c.local.y, -800, 0.5f) << c.name;
        // The depth of the world point must not carry over: coins have to lie in the plane of the
        // rectangle.
        EXPECT_FLOAT_EQ(c.local.z, 0) << c.name;
    }
    // The viewport's origin is the bottom left corner, half of the 1080 by 1920 canvas away from
    // the centre: (300 - 540, -800 - 960) = (-240, -1760).
    const Vec3 corner = view->ViewportPointToPool(Vec2(0, 0));
    EXPECT_NEAR(corner.x, 300 - 540, 0.5f);
    EXPECT_NEAR(corner.y, -800 - 960, 0.5f);
}

TEST_F(CounterViewTest, CoinsStartAtTheEarningAndLandInTheCounter) {
    EXPECT_EQ(label->GetText(), "0");
    EXPECT_EQ(icon->GetSprite(), Engine::Sprites::Get("Icon/star")) << "the currency's icon";
    // Three coins stand for 1500 in all; the number of coins and the amount are independent. Three
    // is also the pool's whole size.
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(0, 2, 5), 3, 1500);
    auto coins = Coins();
    // An ASSERT, since the landing checks mean nothing without coins. They are read before any
    // step, so the coins must be placed within the call itself.
    ASSERT_EQ(coins.size(), 3u);
    for (auto* c : coins) {
        EXPECT_NEAR(c->LocalPosition().x, 300, 0.5f);
        EXPECT_NEAR(c->LocalPosition().y, -800, 0.5f);
    }
    Step(60);
    EXPECT_EQ(label->GetText(), "0") << "counted when the coins arrive";
    // After 1 s the label still waits; by 110 frames, about 1.83 s, the coins have landed and the
    // icon is in the middle of its bounce, which is over 30 frames later.
    Step(50);
    EXPECT_EQ(label->GetText(), "1.5K");
    EXPECT_TRUE(Coins().empty()) << "the coins went back to the pool";
    EXPECT_NE(icon->GetObject().LocalScale().x, 1.0f) << "the icon answers the landing";
    Step(30);
    EXPECT_FLOAT_EQ(icon->GetObject().LocalScale().x, 1.0f);
}

// ---------------------------------------------------------------- tap area and hand

class TouchHelpersTest : public Testing::UiTest {
protected:
    // Sets the hand switch and the settings while the object is off, so they are in place when the
    // manager wakes. The input handler sits on the same object and wakes with it.
    GameManager& MakeGameManager(bool handActive) {
        Engine::SceneObject& o = scene->CreateObject("Managers");
        o.SetActive(false);
        auto& gm = o.AddComponent<GameManager>();
        gm.handActive = handActive;
        gm.gameSettings.asset = std::make_shared<GameSettings>();
        o.AddComponent<InputHandler>();
        o.SetActive(true);
        Step();
        return gm;
    }
    // Two overlapping images share one parent: the controller moves the parent and shows one image
    // or the other. The hand is switched on last, with both images and the canvas assigned.
    HandController& MakeHand() {
        Engine::SceneObject& hand = MakeRect("Hand", {160, 160});
        Engine::SceneObject& open = MakeRect("Open", {160, 160}, &hand);
        Engine::SceneObject& down = MakeRect("Down", {160, 160}, &hand);
        auto& controller = hand.AddComponent<HandController>();
        controller.normalHand = &open.AddComponent<Engine::UI::Image>();
        controller.handDown = &down.AddComponent<Engine::UI::Image>();
        controller.parentCanvas = canvas;
        open.SetActive(true);
        down.SetActive(true);
        hand.SetActive(true);
        Step();
        return controller;
    }
};

TEST_F(TouchHelpersTest, APressAnywhereOnTheTapAreaStartsTheLevel) {
    GameManager& gm = MakeGameManager(true);
    // The game goes through loading to the menu first, since the press is meant to start a level
    // from there.
    gm.ShowLoading();
    gm.OpenMenu();
    Engine::SceneObject& area = MakeRect("TapArea", {1080, 1920});
    // Alpha 0 makes the area invisible, yet the image still has to catch the press.
    area.AddComponent<Engine::UI::Image>().SetColor({0, 0, 0, 0});
    area.AddComponent<TapToStart>();
    area.SetActive(true);
    Step();
    Press({100, 1700});
    EXPECT_EQ(gm.CurrentGameState(), GameState::Gameplay) << "on the press, not the release";
    Release({100, 1700});
}

TEST_F(TouchHelpersTest, TheHandFollowsTheFingerAndPressesWhileItIsDown) {
    MakeGameManager(true);
    HandController& hand = MakeHand();
    EXPECT_TRUE(hand.normalHand->IsEnabled());
    EXPECT_FALSE(hand.handDown->IsEnabled());
    Press({270, 480});
    Step();
    EXPECT_FALSE(hand.normalHand->IsEnabled());
    EXPECT_TRUE(hand.handDown->IsEnabled());
    const Vec2 at = ScreenCenter(*hand.GetObject().GetComponent<Engine::UI::RectTransform>());
    EXPECT_NEAR(at.x, 270, 1);
    EXPECT_NEAR(at.y, 480, 1);
    // Still down at a new place, so this is a drag; the hand has two frames to catch up.
    Engine::Input::FeedPointer(true, {800, 1500});
    Step(2);
    const Vec2 moved = ScreenCenter(*hand.GetObject().GetComponent<Engine::UI::RectTransform>());
    EXPECT_NEAR(moved.x, 800, 1);
    EXPECT_NEAR(moved.y, 1500, 1);
    Release({800, 1500});
    Step();
    EXPECT_TRUE(hand.normalHand->IsEnabled());
    EXPECT_FALSE(hand.handDown->IsEnabled());
    // Lifted, it glides back to its resting place and swings there, away from the stack.
    Step(60);
    const Vec2 swinging = ScreenCenter(*hand.GetObject().GetComponent<Engine::UI::RectTransform>());
    const Vec2 centre = Engine::Input::ScreenSize() * 0.5f; // where it rests here
    EXPECT_NEAR(swinging.y, centre.y, 2) << "back at its resting height";
    // Only x is given the swing's width, as the swing is horizontal; y was checked against the
    // resting height alone.
    EXPECT_LE(std::fabs(swinging.x - centre.x), hand.swingWidth + 2) << "swinging about its place";
}

// The first level teaches until the player has steered for teachSeconds, then the hand fades;
// later levels never show it.
TEST_F(TouchHelpersTest, TheHandTeachesOnTheFirstLevelUntilThePlayerHasSteered) {
    MakeGameManager(true);
    // The level is stored before the hand is made, so the hand starts on level 1.
    Game::LevelSaveData::SetLevel(1);
    HandController& hand = MakeHand();
    EXPECT_TRUE(hand.ShowsFor(1, 0));
    EXPECT_FALSE(hand.ShowsFor(2, 0));
    // The limit itself no longer counts as teaching: having steered exactly teachSeconds is
    // enough.
    EXPECT_FALSE(hand.ShowsFor(1, hand.teachSeconds));
    EXPECT_FLOAT_EQ(hand.Visibility(), 1);

    // Short drags add up; the hand keeps showing until they reach teachSeconds.
    Press({270, 480});
    // 100 frames, about 1.67 s, are not enough to end the lesson; with the 90 of the second drag
    // it comes to about 3.17 s, which is. Neither drag would do alone, so the time has to be kept
    // across the release.
    Step(100);
    Release({270, 480});
    Step(30);
    EXPECT_TRUE(hand.normalHand->IsEnabled());
    EXPECT_FLOAT_EQ(hand.Visibility(), 1);
    Press({300, 480});
    Step(90);
    EXPECT_GE(hand.SteeredSeconds(), hand.teachSeconds);
    // The fade's length in frames, plus two to make up for the rounding down.
    Step(int(hand.fadeSeconds * 60) + 2);
    EXPECT_FLOAT_EQ(hand.Visibility(), 0);
    EXPECT_FALSE(hand.normalHand->IsEnabled());
    EXPECT_FALSE(hand.handDown->IsEnabled()) << "gone, even with the finger down";
    Release({300, 480});

    // The next level, from the start: nothing.
    hand.GetObject().SetActive(false);
    Game::LevelSaveData::SetLevel(2);
    hand.GetObject().SetActive(true);
    Step(5);
    EXPECT_FALSE(hand.normalHand->IsEnabled());
    EXPECT_FALSE(hand.handDown->IsEnabled());
}

TEST_F(TouchHelpersTest, TheHandStaysHiddenWhenTheGameSwitchesItOff) {
    MakeGameManager(false);
    HandController& hand = MakeHand();
    // With the finger up the pressed image would be hidden anyway; the press makes its check
    // count.
    Press({270, 480});
    Step();
    EXPECT_FALSE(hand.normalHand->IsEnabled());
    EXPECT_FALSE(hand.handDown->IsEnabled());
}

} // namespace
