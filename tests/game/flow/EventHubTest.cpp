/*
 * Checks how the event channels deliver their calls and how a serialized dictionary is rebuilt
 * from stored lists. The channel tests subscribe with the address of a local variable as the owner
 * key, raise through the static EventManager functions or Invoke, and read what the lambdas
 * recorded. The dictionary tests go through the reflected type info: ReadFields turns the parallel
 * lists keyData and valueData into entries, and WriteFields turns entries back into lists. The
 * LoadContext carries the name of the source, which the error line for a bad key begins with.
 */
#include "game/flow/CustomEvent.h"
#include "game/flow/EventManager.h"
#include "game/flow/SerializedDictionary.h"
#include "platform/core/Log.h"
#include "support/GameTest.h"

#include <string>
#include <vector>

using namespace Game;

namespace {

class EventHubTest : public Testing::GameTest {};

TEST_F(EventHubTest, ListenersRunInOrderTwiceWhenAddedTwiceAndRemovalTakesTheMostRecent) {
    std::vector<std::string> calls;
    int a = 0, b = 0;
    auto& e = EventManager::UpdateGoldCount();
    e.Add(&a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Add(&b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    // The same key subscribes a second time, so &a now owns two entries with the one of &b between
    // them.
    e.Add(&a, [&](int v) { calls.push_back("a2-" + std::to_string(v)); });
    EventManager::OnUpdateGoldCount(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2-1"}));
    calls.clear();
    // One call takes one entry, the latest of that key, so the "a2-" listener goes and the first
    // one keeps its place ahead of b. In the next raise "a2" is that first listener with the value
    // 2.
    e.Remove(&a);
    EventManager::OnUpdateGoldCount(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(EventHubTest, ChangesMadeWhileRaisingTakeEffectFromTheNextRaise) {
    int first = 0, second = 0, added = 0;
    auto& e = EventManager::GameplayStarted();
    // This listener edits the channel that is calling it, which must not disturb the raise in
    // progress.
    e.Add(&first, [&] {
        ++first;
        e.Remove(&second);
        e.Add(&added, [&] { ++added; });
    });
    e.Add(&second, [&] { ++second; });
    EventManager::OnGameplayStarted();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1); // removed during the raise, still called this time
    EXPECT_EQ(added, 0);
    // The first listener runs again and subscribes &added once more. That new entry waits for a
    // third raise, so added ends at 1 and not 2.
    EventManager::OnGameplayStarted();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(added, 1);
}

TEST_F(EventHubTest, RaisingWithoutListenersDoesNothing) {
    EventManager::OnGameplayFinished(true);
    EventManager::OnLoginRewardWhen(24, 0, 0);
    // Getting here is the whole check: neither raise may fail on a channel with no listeners.
    SUCCEED();
}

TEST_F(EventHubTest, CustomEventKeepsItsDoNothingListener) {
    CustomEvent<int> channel;
    channel.Invoke(3); // a new channel can be invoked
    int key = 0, got = 0;
    channel.AddListener(&key, [&](int v) { got = v; });
    channel.Invoke(7);
    EXPECT_EQ(got, 7);
    channel.RemoveListener(&key);
    channel.RemoveListener(&key); // not subscribed any more: nothing
    // The one left is the channel's own do-nothing listener, which removing an unknown key must
    // not take.
    EXPECT_EQ(channel.ListenerCount(), 1);
    channel.Invoke(9);
    EXPECT_EQ(got, 7);
}

struct DictCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> values;
    std::unordered_map<std::string, int> expected;
};

class DictionaryLoadTest : public ::testing::TestWithParam<DictCase> {};

TEST_P(DictionaryLoadTest, RebuildsTheMapFromTheParallelLists) {
    const DictCase& c = GetParam();
    SerializedDictionary<std::string, int> d;
    Engine::Json stored{{"keyData", c.keys}, {"valueData", c.values}};
    Engine::LoadContext ctx("test");
    Engine::TypeOf<SerializedDictionary<std::string, int>>().ReadFields(&d, stored, ctx);
    // Copied into a standard map so that the comparison does not depend on the order of iteration.
    std::unordered_map<std::string, int> got(d.begin(), d.end());
    EXPECT_EQ(got, c.expected);
}

// Pairs are matched by index and end with the shorter list, and a later pair overwrites an earlier
// one: a, b, a with 1, 2, 3 gives a = 3. The name field becomes part of the test's name, so it has
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryLoadTest,
    ::testing::Values(
        DictCase{"RepeatedKeyKeepsLaterValue", {"a", "b", "a"}, {1, 2, 3}, {{"a", 3}, {"b", 2}}},
        DictCase{"ExtraKeysIgnored", {"a", "b", "c"}, {1, 2}, {{"a", 1}, {"b", 2}}},
        DictCase{"ExtraValuesIgnored", {"a"}, {1, 2, 3}, {{"a", 1}}}, DictCase{"Empty", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerializedDictionaryTest, StoreThenLoadGivesTheSameMap) {
    SerializedDictionary<std::string, int> d;
    d["x"] = 1;
    d["y"] = 2;
    const auto& info = Engine::TypeOf<SerializedDictionary<std::string, int>>();
    Engine::Json stored = info.WriteFields(&d);
    SerializedDictionary<std::string, int> back;
    Engine::LoadContext ctx("test");
    info.ReadFields(&back, stored, ctx);
    std::unordered_map<std::string, int> got(back.begin(), back.end()), want{{"x", 1}, {"y", 2}};
    EXPECT_EQ(got, want);
}

} // namespace

namespace {
enum class Coin { Gold = 0, Gem = 1, Point = 2 };
// Ties the stored names to the values, so that a key text such as "Gem" can be read as a Coin.
TR_ENUM(Coin, {"Gold", 0}, {"Gem", 1}, {"Point", 2})
} // namespace

// A mistyped key must not land its value on the enum's first member (over Gold's own entry).
TEST(SerializedDictionaryTest, AKeyThatDoesNotParseDropsItsWholePair) {
    SerializedDictionary<Coin, int> d;
    // Two keys are bad: "Gemm" is no name of Coin, and 7.5 is neither a name nor a whole number.
    // Their values 20 and 40 must go with them, leaving Gold with 10 and Point with 30.
    Engine::Json stored{{"keyData", {"Gold", "Gemm", "Point", 7.5}}, {"valueData", {10, 20, 30, 40}}};
    Engine::LogCapture log;
    Engine::LoadContext ctx("content/Data/Coins");
    Engine::TypeOf<SerializedDictionary<Coin, int>>().ReadFields(&d, stored, ctx);
    std::unordered_map<Coin, int> got(d.begin(), d.end()), want{{Coin::Gold, 10}, {Coin::Point, 30}};
    EXPECT_EQ(got, want);
    ASSERT_EQ(log.Count(Engine::Log::Level::Error), 2) << "one line per dropped pair";
    EXPECT_TRUE(
        log.Contains("content/Data/Coins: keyData[1]: unknown enum name \"Gemm\"; the pair is dropped"));
    EXPECT_TRUE(log.Contains("keyData[3]"));

    // Stored again, only the pairs that were read are written.
    Engine::Json again = Engine::TypeOf<SerializedDictionary<Coin, int>>().WriteFields(&d);
    EXPECT_EQ(again["keyData"].size(), 2u);
}
