// The currency counter: which news it takes, the wait before an earning lands, stored amounts,
// the coins it takes from its pool.
#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/GameplayController.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestScene.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Builds a template in memory with a single empty root object called name, so the tests need no
// asset on disk. The template takes over ownership of the root.
std::shared_ptr<Engine::Template> OneObjectTemplate(const std::string& path, const std::string& name) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>(name));
    return Engine::Template::FromObjects(path, std::move(roots));
}

// The tests send news through the static functions of CurrencyManager, then run frames, 60 to the
// second, and read the counter and the preference store.
class CurrencyControllerTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto data = std::make_shared<CurrencyData>();
        (*data)[CurrencyType::Gold] = {
            0, "Icons/Gold", {"Coins/Gold", OneObjectTemplate("Coins/Gold", "GoldCoin")}};
        (*data)[CurrencyType::Gem] = {0, "Icons/Gem", {"Coins/Gem", OneObjectTemplate("Coins/Gem", "Gem")}};
        (*data)[CurrencyType::InGameCurrency] = {0, "Icons/Money", {}};
        // The object stays inactive until its currency data is set, so the manager already has the
        // data when it becomes active.
        SceneObject& managerObject = scene->CreateObject("Currencies");
        managerObject.SetActive(false);
        managerObject.AddComponent<CurrencyManager>().currencyData.asset = data;
        managerObject.SetActive(true);
    }

    // A counter with a pool of `poolSize` coins whose rectangle is the pool's parent.
    CurrencyController& MakeCounter(CurrencyType type, int poolSize = 0) {
        // The root is inactive while pool and counter are wired together, because both need their
        // fields before they start. The pool begins with a placeholder coin, and with the default
        // size of 0 an earning has no coin to fly.
        SceneObject& root = scene->CreateObject(Engine::EnumToString(type) + "Counter");
        root.SetActive(false);
        SceneObject& rect = scene->CreateObject("Coins", &root);
        auto& pool = rect.AddComponent<ObjectPool>();
        pool.poolSize = poolSize;
        pool.poolObject.asset = OneObjectTemplate("Coins/Placeholder", "Placeholder");
        pool.poolParent = &rect;
        auto& counter = root.AddComponent<CurrencyController>();
        counter.currencyType = type;
        counter.currencyPool = &pool;
        root.SetActive(true);
        Frames(1); // first frame: the counter reads its amount
        return counter;
    }

    // The fallback of -1 tells an amount that was not stored from a stored 0.
    static int32_t Stored(const char* key) { return Engine::PreferenceStore::Current().GetInt(key, -1); }
};

TEST_F(CurrencyControllerTest, AWorldEarningLandsAfterTheSpreadAndTheFlight) {
    auto& gold = MakeCounter(CurrencyType::Gold);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(1, 2, 3), 3, 25);
    Frames(105); // 1.75 s
    // 105 frames are still short of the 1.8 s an earning takes by default, so neither the amount
    // nor the store may have changed yet.
    EXPECT_EQ(gold.GetCurrentAmount(), 0);
    EXPECT_EQ(Stored("GoldCurrency"), -1);
    Frames(5); // 1.83 s
    EXPECT_EQ(gold.GetCurrentAmount(), 25);
    EXPECT_EQ(Stored("GoldCurrency"), 25);
    EXPECT_EQ(gold.ShownText(), "25");
}

TEST_F(CurrencyControllerTest, TheWaitFollowsMoveDataAndGameTime) {
    auto& gold = MakeCounter(CurrencyType::Gold);
    // The wait is the sum of both durations, 0.2 + 0.3 = 0.5 s of game time. At half speed that is
    // 60 frames: after 57 only 0.475 s have passed, after 63 it is 0.525 s.
    gold.moveData.spawnDuration = 0.2f;
    gold.moveData.UIMoveDurtaion = 0.3f;
    scene->GetTime().timeScale = 0.5f; // 0.5 s of game time takes 1 s
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec2(0.5f, 0.5f), 0, 8);
    Frames(57);
    EXPECT_EQ(gold.GetCurrentAmount(), 0);
    Frames(6);
    EXPECT_EQ(gold.GetCurrentAmount(), 8) << "with no coin the amount still lands after the wait";
}

TEST_F(CurrencyControllerTest, EachCounterTakesOnlyNewsOfItsOwnCurrency) {
    auto& gold = MakeCounter(CurrencyType::Gold);
    auto& gem = MakeCounter(CurrencyType::Gem);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gem, Vec3(0.0f), 2, 40);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 7);
    CurrencyManager::OnCurrencySpent(CurrencyType::Gem, 5);
    // News without a position counts at once, and so does spending. The 40 gems are still on their
    // way, so the gem amount goes from 0 to -5; a counter does not stop at zero. When they land it
    // is 40 - 5 = 35.
    EXPECT_EQ(gold.GetCurrentAmount(), 7);
    EXPECT_EQ(gem.GetCurrentAmount(), -5);
    Frames(120);
    EXPECT_EQ(gold.GetCurrentAmount(), 7);
    EXPECT_EQ(gem.GetCurrentAmount(), 35);
    EXPECT_EQ(Stored("GoldCurrency"), 7);
    EXPECT_EQ(Stored("DiamondCurrency"), 35);
}

TEST_F(CurrencyControllerTest, OverlappingEarningsEachLandAtTheirOwnTime) {
    auto& money = MakeCounter(CurrencyType::InGameCurrency);
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, Vec3(0.0f), 1, 10);
    Frames(30);
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, Vec3(0.0f), 3, 15);
    // The second earning is only 80 frames old here, about 1.33 s, so its 15 must still be
    // missing. 30 frames later it has had its own 1.83 s.
    Frames(80); // 1.83 s after the first
    EXPECT_EQ(money.GetCurrentAmount(), 10);
    Frames(30);
    EXPECT_EQ(money.GetCurrentAmount(), 25);
    EXPECT_FALSE(Engine::PreferenceStore::Current().HasKey(""));
}

TEST_F(CurrencyControllerTest, ReadsTheStoredAmountOnceAndShowsTheShortForm) {
    Engine::PreferenceStore::Current().SetInt("GoldCurrency", 1499);
    auto& a = MakeCounter(CurrencyType::Gold);
    auto& b = MakeCounter(CurrencyType::Gold);
    EXPECT_EQ(a.ShownText(), "1.5K");
    // Counting goes on from the amount in memory: 1499 + 2251 = 3750. Reading the store again
    // would give 2256. Both counters take the same news and write the same total, so the earning
    // is not stored twice.
    Engine::PreferenceStore::Current().SetInt("GoldCurrency", 5); // not read again
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 2251);
    EXPECT_EQ(a.GetCurrentAmount(), 3750);
    EXPECT_EQ(b.GetCurrentAmount(), 3750);
    EXPECT_EQ(a.ShownText(), "3.75K");
    EXPECT_EQ(Stored("GoldCurrency"), 3750);
}

TEST_F(CurrencyControllerTest, SetCurrentAmountShowsAPlainNumberStoresNothingAndCountsOnFromIt) {
    auto& gold = MakeCounter(CurrencyType::Gold);
    gold.AddCurrencyNoAnim(2000);
    // Sets the shown amount only: all digits appear instead of the short form, and the store keeps
    // the 2000 from before.
    gold.SetCurrentAmount(123456);
    EXPECT_EQ(gold.ShownText(), "123456");
    EXPECT_EQ(Stored("GoldCurrency"), 2000);
    gold.SetCurrentAmount(0);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(0.0f), 1, 9);
    Frames(110);
    EXPECT_EQ(gold.GetCurrentAmount(), 9);
    // The earning replaces the stored 2000 with the counter's own total, 0 + 9, rather than adding
    // to what was stored.
    EXPECT_EQ(Stored("GoldCurrency"), 9);
}

TEST_F(CurrencyControllerTest, TenCoinsSpreadInTurnFlyHomeAndGoBackToThePool) {
    auto& gold = MakeCounter(CurrencyType::Gold, 10);
    ObjectPool& pool = *gold.currencyPool;
    EXPECT_EQ(pool.poolObject.path, "Coins/Gold") << "the counter gives its pool the currency's coin";
    // A fixed point stands in for the conversion from world to pool space. Its depth of 7 must be
    // dropped, as the coins are expected to start at z 0.
    gold.worldPointToPool = [](Vec3) { return Vec3(100, 200, 7); };
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(4, 5, 6), 10, 30);
    // The coins leave the pool during the call itself, before any frame runs.
    EXPECT_EQ(pool.Count(), 0);
    // The pool hands out its last clone first: coin i is child 9 - i.
    std::vector<SceneObject*> coins;
    // Inserting at the front reverses the child order, so coins[0] is the coin handed out first
    // and coins.back() the one with the longest delay.
    for (auto& child : pool.GetObject().Children())
        if (child->ActiveSelf()) coins.insert(coins.begin(), child.get());
    ASSERT_EQ(coins.size(), 10u);
    for (SceneObject* c : coins)
        EXPECT_EQ(c->LocalPosition(), Vec3(100, 200, 0));

    // Coin i waits i x 0.01 s: at 0.08 s the first coins spread, the last has not moved.
    Frames(5);
    int moved = 0;
    for (SceneObject* c : coins)
        moved += c->LocalPosition() != Vec3(100, 200, 0);
    EXPECT_GE(moved, 3);
    Engine::Ref<SceneObject> last(coins.back());
    EXPECT_EQ(last->LocalPosition(), Vec3(100, 200, 0));
    // Seven frames are about 0.117 s, past the last coin's delay of 9 x 0.01 = 0.09 s.
    Frames(2);
    EXPECT_NE(last->LocalPosition(), Vec3(100, 200, 0));

    // 117 frames in all make 1.95 s, and the last coin is due at 1.8 + 0.09 = 1.89 s.
    Frames(110); // past 1.8 s plus the last coin's delay
    EXPECT_EQ(gold.GetCurrentAmount(), 30);
    EXPECT_EQ(pool.Count(), 10);
    for (SceneObject* c : coins) {
        EXPECT_FALSE(c->ActiveSelf());
        EXPECT_NEAR(glm::length(c->LocalPosition()), 0.0f, 1e-3f);
        EXPECT_NEAR(c->LocalScale().x, 0.3f, 1e-3f);
    }
}

TEST_F(CurrencyControllerTest, ACounterDestroyedWhileCoinsFlyNeitherListensNorLands) {
    auto& gold = MakeCounter(CurrencyType::Gold, 2);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(0.0f), 2, 50);
    scene->Destroy(gold.GetObject());
    // Gives the destruction a frame to complete before more news is sent. The 50 was already in
    // flight, while the two later earnings test the direct and the delayed path.
    Frames(1);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 5);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Vec3(0.0f), 1, 5);
    Frames(120);
    EXPECT_EQ(Stored("GoldCurrency"), -1);
    // The event is reached through a static function and does not belong to the counter, so a
    // destroyed counter must have removed its own listener.
    EXPECT_EQ(CurrencyManager::CurrencyEarned().Count(), 0);
}

TEST_F(CurrencyControllerTest, WithoutAManagerTheCounterStillCountsAndSaysWhatIsMissing) {
    // Removed at once, so the manager is already gone when the counter starts. The log capture has
    // to exist before MakeCounter to catch the error reported there.
    scene->DestroyImmediate(*scene->FindRoot("Currencies"));
    Engine::PreferenceStore::Current().SetInt("GoldCurrency", 12);
    Engine::LogCapture log;
    auto& gold = MakeCounter(CurrencyType::Gold);
    EXPECT_EQ(gold.GetCurrentAmount(), 12);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "no CurrencyManager"), 1);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 3);
    EXPECT_EQ(Stored("GoldCurrency"), 15);
}

TEST_F(CurrencyControllerTest, TheNextLevelCountsTheLevelMoneyFromZero) {
    auto& money = MakeCounter(CurrencyType::InGameCurrency);
    auto& gameplay = scene->CreateObject("Gameplay").AddComponent<GameplayController>();
    gameplay.mainCurrency = &money;
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, 1234);
    EXPECT_EQ(money.ShownText(), "1.23K");
    gameplay.NextLevel();
    EXPECT_EQ(money.GetCurrentAmount(), 0);
    EXPECT_EQ(money.ShownText(), "0");
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, Vec3(0.0f), 1, 15);
    Frames(110);
    // Without the reset, the 15 would have landed on top of the old level's money and given 1249.
    EXPECT_EQ(money.GetCurrentAmount(), 15);
}

} // namespace
