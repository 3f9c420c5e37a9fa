// The currency store (amounts under their preference keys) and the four currency events.
#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencySaveController.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestScene.h"

#include <limits>
#include <vector>

using namespace Game;
using Engine::PreferenceStore;

namespace {

// Checks the currency code at two levels: static save-controller calls that keep whole-number
// amounts in the current preference store, and manager events that carry news of a change to
// listeners. The store tests write through the controller and mostly read back either through it
// or straight from the raw key. The event tests raise news through the manager and watch who hears
// it, and show that raising alone stores nothing. The manager's single instance pointer is
// followed through creation and destruction.
class CurrencyStoreTest : public Testing::SceneTest {
protected:
    PreferenceStore& Store() { return PreferenceStore::Current(); }
};

TEST_F(CurrencyStoreTest, EachStoredCurrencyUsesItsOwnKey) {
    struct Case {
        CurrencyType type;
        const char* key;
    };
    for (Case c : {Case{CurrencyType::Gold, "GoldCurrency"}, Case{CurrencyType::Gem, "DiamondCurrency"},
                   Case{CurrencyType::LeaderboardPoint, "LeaderboardPoint"}}) {
        SCOPED_TRACE(c.key);
        // Clears what the previous case wrote, so the first read finds no key and has to fall back
        // to the start value.
        Store().DeleteAll();
        EXPECT_EQ(CurrencySaveController::GetCurrentAmount(c.type, 7), 7)
            << "absent key gives the start value";
        CurrencySaveController::SetCurrencyAmount(c.type, 40);
        // Read from the raw key with -1 as fallback, so an amount written under another key shows
        // up as -1 instead of 40.
        EXPECT_EQ(Store().GetInt(c.key, -1), 40);
        CurrencySaveController::AddCurrencyAmount(c.type, 5);
        EXPECT_EQ(Store().GetInt(c.key, -1), 45);
        // 45 less 50 leaves -5, and the negative amount is stored as it is. A caller that must not
        // overdraw has to ask HasCurrencyAmount first.
        CurrencySaveController::SpendCurrencyAmount(c.type, 50);
        EXPECT_EQ(Store().GetInt(c.key, -1), -5) << "spending does not check the balance";
        EXPECT_EQ(CurrencySaveController::GetCurrentAmount(c.type, 7), -5);
    }
}

TEST_F(CurrencyStoreTest, ManagerReadsAnAbsentAmountAsZero) {
    auto& manager = scene->CreateObject("Currencies").AddComponent<CurrencyManager>();
    EXPECT_EQ(CurrencyManager::instance(), &manager);
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(CurrencyType::Gold, 7), 7);
    // Same absent key, different answer: GetCurrencyValue takes no start value and gives 0. It
    // also shows that the read above did not store its 7.
    EXPECT_EQ(manager.GetCurrencyValue(CurrencyType::Gold), 0);
}

TEST_F(CurrencyStoreTest, InGameCurrencyIsNeverStored) {
    CurrencySaveController::SetCurrencyAmount(CurrencyType::InGameCurrency, 10);
    CurrencySaveController::AddCurrencyAmount(CurrencyType::InGameCurrency, 10);
    // Set and add would make 20 if they were kept. The read gives 0 and ignores even the start
    // value of 50.
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(CurrencyType::InGameCurrency, 50), 0);
    EXPECT_FALSE(Store().HasKey(""));
    // A value outside the table behaves the same way.
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(static_cast<CurrencyType>(9), 50), 0);
}

TEST_F(CurrencyStoreTest, HasAmountAcceptsAnEqualAmount) {
    struct Case {
        int32_t stored, asked;
        bool has;
    };
    // The last pair guards against comparing by subtraction: the lowest value minus the highest
    // does not fit in 32 bits and would wrap to 1, which looks like enough money.
    for (Case c : {Case{100, 100, true}, Case{99, 100, false}, Case{150, 100, true}, Case{-5, 0, false},
                   Case{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), false}}) {
        CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, c.stored);
        EXPECT_EQ(CurrencySaveController::HasCurrencyAmount(CurrencyType::Gold, c.asked), c.has)
            << c.stored << " vs " << c.asked;
        // This test creates no manager, so the static check has to agree with the controller from
        // the stored amount alone.
        EXPECT_EQ(CurrencyManager::HasCurrencyValue(CurrencyType::Gold, c.asked), c.has);
    }
}

TEST_F(CurrencyStoreTest, AddingPastTheIntegerRangeHoldsAtTheLimit) {
    // One below the maximum plus 10 is 9 past the range. Wrapping would turn a rich player's
    // balance into a huge debt, so the sum stops at the maximum.
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, std::numeric_limits<int32_t>::max() - 1);
    CurrencySaveController::AddCurrencyAmount(CurrencyType::Gold, 10);
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(CurrencyType::Gold, 0),
              std::numeric_limits<int32_t>::max());
    // The mirror case: one above the minimum less 10 would wrap to a large positive balance.
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gem, std::numeric_limits<int32_t>::min() + 1);
    CurrencySaveController::SpendCurrencyAmount(CurrencyType::Gem, 10);
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(CurrencyType::Gem, 0),
              std::numeric_limits<int32_t>::min());
}

TEST_F(CurrencyStoreTest, EachRaiseReachesOnlyItsEventWithItsArguments) {
    std::vector<std::string> heard;
    // Only the address matters: it identifies the listener to all four events.
    int key = 0;
    CurrencyManager::CurrencyEarnedViewportPosition().Add(
        &key, [&](CurrencyType t, Engine::Vec2 p, int32_t n, int32_t a) {
            // std::to_string prints six decimals, which is why 0.5 is expected as 0.500000.
            heard.push_back("viewport " + Engine::EnumToString(t) + " " + std::to_string(p.x) + " " +
                            std::to_string(n) + " " + std::to_string(a));
        });
    CurrencyManager::CurrencyEarnedWorldPosition().Add(
        &key, [&](CurrencyType t, Engine::Vec3 p, int32_t n, int32_t a) {
            // Uses z, which a Vec2 lacks, so the text proves that the three-part position arrived.
            heard.push_back("world " + Engine::EnumToString(t) + " " + std::to_string(p.z) + " " +
                            std::to_string(n) + " " + std::to_string(a));
        });
    CurrencyManager::CurrencyEarned().Add(&key, [&](CurrencyType t, int32_t a) {
        heard.push_back("earned " + Engine::EnumToString(t) + " " + std::to_string(a));
    });
    CurrencyManager::CurrencySpent().Add(&key, [&](CurrencyType t, int32_t a) {
        heard.push_back("spent " + Engine::EnumToString(t) + " " + std::to_string(a));
    });

    // The position argument picks the event: a Vec2 goes to the viewport event, a Vec3 to the
    // world event, and no position to the plain one.
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gem, Engine::Vec2(0.5f, 0.5f), 13, 40);
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, Engine::Vec3(0, 0, 2), 3, 25);
    // A negative amount is passed on unchanged; raising does not check the sign.
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, -7);
    CurrencyManager::OnCurrencySpent(CurrencyType::LeaderboardPoint, 9);

    // The whole list is compared, so a raise that also reached a second event would add an entry
    // and fail.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"viewport Gem 0.500000 13 40", "world InGameCurrency 2.000000 3 25",
                                        "earned Gold -7", "spent LeaderboardPoint 9"}));
}

TEST_F(CurrencyStoreTest, NewsWithoutACounterChangesNothingInTheStore) {
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gem, 40);
    CurrencyManager::OnCurrencySpent(CurrencyType::Gold, 40);
    EXPECT_FALSE(Store().HasKey("DiamondCurrency"));
    EXPECT_FALSE(Store().HasKey("GoldCurrency"));
}

TEST_F(CurrencyStoreTest, TheLastManagerCreatedIsTheInstance) {
    auto& first = scene->CreateObject("A").AddComponent<CurrencyManager>();
    auto& second = scene->CreateObject("B").AddComponent<CurrencyManager>();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(CurrencyManager::instance(), &second);
    // The second manager took the place of the first. Destroying it leaves the pointer null,
    // although the first is still alive: there is no falling back to an earlier manager.
    scene->DestroyImmediate(second.GetObject());
    EXPECT_EQ(CurrencyManager::instance(), nullptr);
}

} // namespace
