// Debug console facility: options listed, run and edited by name through reflection, with clear
// errors for names that are unknown or of the wrong kind.
#include "platform/services/DebugConsole.h"
#include "platform/core/Log.h"
#include "support/TestScene.h"

#include <limits>

using namespace Engine;
using Kind = DebugOptionSet::Kind;
using Value = DebugOptionSet::Value;

namespace {

// Serves as the object a debug console edits, and its Reflect method describes to DebugOptionSet
// what can be listed, run or set by name. The fixture builds a set over a shared Options, and the
// tests call the set and then look at the object's fields to see what really changed. Calls on the
// set return a Result with a flag, a value and an error text, so a refusal is reported rather than
// thrown. DebugConsole holds sets under a title, and a set can outlive its object.
struct Options {
    int level = 1;
    int nextCalls = 0;
    bool godMode = false;
    float speed = 5.0f;
    // Narrower than the int values the console passes in, so the range check on fields has
    // something to refuse.
    uint8_t lives = 3;
    std::string label = "not shown";
    int hidden = 0;

    // Only counts, so a test can tell how often the action ran and that refused calls did not run
    // it.
    void NextLevel() { ++nextCalls; }
    // The order of registration is the order in which List returns the options. GoToLevel is
    // written one higher than it is stored, so setting 5 stores 4. Its lower bound of 1 keeps the
    // stored level at 0 or above and keeps v - 1 from overflowing at the smallest int.
    static void Reflect(TypeBuilder<Options>& t) {
        t.Property(
             "GoToLevel", [](Options& o) { return o.level; }, [](Options& o, int v) { o.level = v - 1; }, 1,
             std::numeric_limits<int>::max())
            .Action("NextLevel", &Options::NextLevel)
            .Action("ClearPreferences", [](Options& o) { o.level = 1; })
            .Field("godMode", &Options::godMode)
            .Field("speed", &Options::speed)
            .Field("lives", &Options::lives)
            .Field("label", &Options::label)
            .Field("hidden", &Options::hidden, Private);
    }
};

class DebugConsoleTest : public Testing::SceneTest {
protected:
    // Declared before the set because members are initialised in this order and the set is built
    // from it. GoogleTest makes a new fixture for each test, so edits do not carry over.
    std::shared_ptr<Options> options = std::make_shared<Options>();
    DebugOptionSet set = DebugOptionSet::Of(options);
};

} // namespace

TEST_F(DebugConsoleTest, ListsPropertiesActionsAndPlainFields) {
    // The string label and the private field are left out, and the 8-bit lives counts as an Int
    // like any wider whole number.
    const std::vector<DebugOptionSet::Entry> expected = {
        {"GoToLevel", Kind::Property}, {"NextLevel", Kind::Action}, {"ClearPreferences", Kind::Action},
        {"godMode", Kind::Bool},       {"speed", Kind::Float},      {"lives", Kind::Int},
    };
    EXPECT_EQ(set.List(), expected);
}

TEST_F(DebugConsoleTest, RunsActionsAndEditsValuesByName) {
    ASSERT_TRUE(set.Run("NextLevel"));
    ASSERT_TRUE(set.Run("NextLevel"));
    EXPECT_EQ(options->nextCalls, 2);

    options->level = 4;
    // The getter returns level unchanged, so reading gives 4 here, while writing 5 just below also
    // ends in 4.
    EXPECT_EQ(set.Get("GoToLevel").value, Value(4));
    auto r = set.Set("GoToLevel", 5);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(options->level, 4) << "the property's own setter decides what is stored";

    EXPECT_EQ(set.Set("godMode", true).value, Value(true));
    EXPECT_TRUE(options->godMode);
    EXPECT_EQ(set.SetFromText("speed", "7.5").value, Value(7.5f));
    // Text for an 8-bit field must be read as a number. Read as a character, "9" would store its
    // code, 57.
    EXPECT_EQ(set.SetFromText("lives", "9").value, Value(9));
    EXPECT_EQ(options->lives, 9);
    EXPECT_TRUE(set.Set("speed", 2)); // a whole number is a fine float
    EXPECT_EQ(options->speed, 2.0f);
}

TEST_F(DebugConsoleTest, ExplainsEveryRefusal) {
    struct Case {
        const char* what;
        DebugOptionSet::Result result;
        const char* error;
    };
    // The calls run while this array is built, before any row is checked. The two checks after the
    // loop therefore show that no refused call ran the action or touched level.
    const Case cases[] = {
        {"unknown run", set.Run("Teleport"), "no option named \"Teleport\""},
        {"unknown set", set.Set("Teleport", 1), "no option named \"Teleport\""},
        {"hidden field", set.Get("hidden"), "no option named \"hidden\""},
        {"string field", set.Get("label"), "no option named \"label\""},
        {"run a value", set.Run("GoToLevel"), "\"GoToLevel\" is a property, not an action"},
        {"set an action", set.Set("NextLevel", 1), "\"NextLevel\" is an action; run it instead"},
        {"get an action", set.Get("NextLevel"), "\"NextLevel\" is an action and has no value"},
        {"fraction to int", set.Set("GoToLevel", 2.5f), "\"GoToLevel\" takes a whole number"},
        {"number to bool", set.Set("godMode", 2), "\"godMode\" takes true or false"},
        {"bad text", set.SetFromText("lives", "many"), "\"lives\" takes a whole number, not \"many\""},
        {"bad bool text", set.SetFromText("godMode", "yes"), "\"godMode\" takes true or false, not \"yes\""},
        {"bad float text", set.SetFromText("speed", "fast"), "\"speed\" takes a number, not \"fast\""},
        {"int overflow text", set.SetFromText("lives", "99999999999"),
         "\"lives\" takes a whole number, not \"99999999999\""},
        // A property is bounded like every other input: its setter never sees what it cannot take.
        {"below a property's range", set.Set("GoToLevel", std::numeric_limits<int>::min()),
         "\"GoToLevel\" takes 1 to 2147483647, not -2147483648"},
        {"below a property's range in text", set.SetFromText("GoToLevel", "0"),
         "\"GoToLevel\" takes 1 to 2147483647, not 0"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.what;
        EXPECT_EQ(c.result.error, c.error) << c.what;
    }
    EXPECT_EQ(options->nextCalls, 0);
    EXPECT_EQ(options->level, 1);

    LogCapture log;
    // Cut to 8 bits, 300 would become 300 - 256 = 44. The set must refuse it instead and leave
    // lives at 3.
    auto range = set.Set("lives", 300); // the field is 8 bits wide
    EXPECT_FALSE(range.ok);
    EXPECT_EQ(options->lives, 3);
}

TEST_F(DebugConsoleTest, AnObjectThatIsGoneIsReportedNotTouched) {
    DebugConsole::Register("Debug", set);
    // Drops the last owner, so the object is destroyed. This works only because neither the set
    // nor the console keeps it alive.
    options.reset();
    DebugOptionSet* found = DebugConsole::Find("Debug");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Run("NextLevel").error, "the options object is gone");
    EXPECT_EQ(found->Get("GoToLevel").error, "the options object is gone");
    // The title stays registered after its object has gone; resetting the statics is what removes
    // it.
    EXPECT_EQ(DebugConsole::Titles(), std::vector<std::string>{"Debug"});
    Statics::ResetAll();
    EXPECT_EQ(DebugConsole::Find("Debug"), nullptr);
}
