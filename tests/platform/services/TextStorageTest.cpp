// Stores kept in a text storage (the browser's localStorage): values survive a new store on the
// same storage, bad texts are set aside with one error line, and a full or refusing storage
// gives one error line while the game goes on with the values in memory.
#include "platform/services/TextStorage.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// The tests run the preference and save stores on a MemoryTextStorage that can be made to run out
// of room (quotaBytes) or to refuse access (refused). A store reads the text under its key when
// constructed, keeps its values in memory, and writes the whole map back on Flush or destruction
// if something changed. Several tests therefore build a second store on the same storage to see
// what was really written. A text that cannot be used in full is copied to the same key with
// ".corrupt" added.
constexpr const char* kPrefs = "tumbler-rush/prefs";
constexpr const char* kSave = "tumbler-rush/save";
} // namespace

TEST(TextStorageStores, ValuesSurviveANewStoreOnTheSameStorage) {
    // Both stores share this storage under different keys, so neither may disturb the other's
    // text.
    auto storage = std::make_shared<MemoryTextStorage>();
    {
        TextStoragePreferenceStore prefs(storage, kPrefs);
        prefs.SetInt("Level", 7);
        prefs.SetFloat("Volume", 0.25f);
        prefs.SetString("PlayerName", "Zoë");
        TextStorageSaveFileStore save(storage, kSave);
        save.Save("Runner.speed", Json(4.5));
        save.Save("Board.steps", Json::array({1, 2, 3}));
    } // the destructors flush
    TextStoragePreferenceStore prefs(storage, kPrefs);
    EXPECT_EQ(prefs.GetInt("Level"), 7);
    EXPECT_EQ(prefs.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(prefs.GetString("PlayerName"), "Zoë");
    EXPECT_FALSE(prefs.IsDirty()) << "loading is not a change";
    TextStorageSaveFileStore save(storage, kSave);
    EXPECT_EQ(save.Load("Runner.speed"), Json(4.5));
    EXPECT_EQ(save.Load("Board.steps"), Json::array({1, 2, 3}));
}

TEST(TextStorageStores, FlushWritesOnlyWhenSomethingChanged) {
    auto storage = std::make_shared<MemoryTextStorage>();
    TextStoragePreferenceStore prefs(storage, kPrefs);
    prefs.Flush();
    // Writes counts the writes that reached the storage, which shows that flushing a new,
    // untouched store costs nothing.
    EXPECT_EQ(storage->Writes(), 0);
    prefs.SetInt("Level", 2);
    prefs.SetInt("Coin", 10);
    prefs.Flush();
    prefs.Flush();
    EXPECT_EQ(storage->Writes(), 1) << "two changes in one frame are one write";
    prefs.SetInt("Level", 2);
    prefs.Flush();
    EXPECT_EQ(storage->Writes(), 1) << "setting the same value is no change";
}

// Each case plants a text directly in the storage, builds a store on it, and checks the error
// line, the copy and the removal of the original. It then checks that the same key can be used
// again.
TEST(TextStorageStores, BadTextsAreSetAsideAndTheStoreStartsOnDefaults) {
    struct Case {
        const char* name;
        std::string text;
        // A part of the expected error line, so each case must fail for its own cause and not
        // merely fail.
        const char* reason;
    };
    // The case with 100,000 nested arrays needs a depth limit, since unbounded recursion could
    // exhaust the stack. The NUL is appended to a std::string because a plain literal would be cut
    // short there.
    const Case cases[] = {
        {"truncated", R"({"format": "tumbler-prefs", "version": 1, "values": {"Level": {"int": )",
         "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"another format", R"({"format": "tumbler-save", "version": 1, "values": {}})",
         "\"format\" is \"tumbler-save\", not \"tumbler-prefs\""},
        {"values not an object", R"({"format": "tumbler-prefs", "version": 1, "values": [1]})",
         "\"values\" is array"},
        {"not an object", "[]", "expected an object, got array"},
        {"format not a string", R"({"format": 7, "version": 1, "values": {}})", "\"format\" is integer 7"},
        {"format null", R"({"format": null, "values": {}})", "\"format\" is null"},
        {"version not a number", R"({"format": "tumbler-prefs", "version": "1", "values": {}})",
         "\"version\" is string"},
        {"nested too deeply", std::string(100000, '[') + std::string(100000, ']'), "nested deeper than"},
        {"a NUL inside", std::string("{\"format\": \"tumbler-prefs\"") + '\0' + ", \"values\": {}}",
         "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy goes to one fixed key, so each case needs a new storage or it could find the
        // copy of the case before.
        auto storage = std::make_shared<MemoryTextStorage>();
        ASSERT_EQ(storage->Write(kPrefs, c.text), TextStorage::Status::Ok);
        LogCapture log;
        TextStoragePreferenceStore prefs(storage, kPrefs);
        EXPECT_FALSE(prefs.HasKey("Level"));
        ASSERT_EQ(log.Count(Log::Level::Error), 1);
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_TRUE(log.Contains("tumbler-rush/prefs.corrupt"));
        EXPECT_EQ(storage->Texts().at("tumbler-rush/prefs.corrupt"), c.text)
            << "the bad text is kept for a look";
        // The bad text is moved, not just copied: the main key is gone before the store writes
        // anything.
        EXPECT_FALSE(storage->Texts().contains(kPrefs));
        prefs.SetInt("Level", 1);
        prefs.Flush();
        EXPECT_EQ(TextStoragePreferenceStore(storage, kPrefs).GetInt("Level"), 1);
    }
}

TEST(TextStorageStores, BadEntriesAreSkippedAndTheRestIsKept) {
    // The text as a whole is valid here. Only two entries are bad: Coin holds text where an
    // integer belongs, and Name is a bare number without a type.
    auto storage = std::make_shared<MemoryTextStorage>();
    storage->Write(kPrefs, R"({"format": "tumbler-prefs", "version": 1,
        "values": {"Level": {"int": 4}, "Coin": {"int": "many"}, "Name": 3}})");
    LogCapture log;
    TextStoragePreferenceStore prefs(storage, kPrefs);
    EXPECT_EQ(prefs.GetInt("Level"), 4);
    EXPECT_FALSE(prefs.HasKey("Coin"));
    EXPECT_FALSE(prefs.HasKey("Name"));
    EXPECT_EQ(log.Count(Log::Level::Error), 2) << "one line per bad entry";
    // The text as it was is kept before the store writes over the entries it left out.
    EXPECT_EQ(log.Count(Log::Level::Error, "kept as \"tumbler-rush/prefs.corrupt\""), 2);
    // "many" occurs only in the entry that was left out, so finding it proves that the copy is the
    // original text and not one rewritten from the loaded values.
    EXPECT_TRUE(storage->Texts().at("tumbler-rush/prefs.corrupt").find("many") != std::string::npos);
}

TEST(TextStorageStores, ASaveTextOfAnotherFormatIsSetAside) {
    auto storage = std::make_shared<MemoryTextStorage>();
    // This would be a valid preference text; only its format name makes it wrong for a save store.
    storage->Write(kSave, R"({"format": "tumbler-prefs", "version": 1, "values": {}})");
    LogCapture log;
    TextStorageSaveFileStore save(storage, kSave);
    EXPECT_EQ(log.Count(Log::Level::Error, "not \"tumbler-save\""), 1);
    EXPECT_FALSE(save.HasKey("anything"));
    EXPECT_TRUE(storage->Texts().contains("tumbler-rush/save.corrupt"));
}

TEST(TextStorageStores, NoRoomToSetABadTextAsideLeavesItForTheNextWrite) {
    auto storage = std::make_shared<MemoryTextStorage>();
    std::string bad(200, '{');
    storage->Write(kPrefs, bad);
    // The quota counts keys as well as texts: 18 for the key, 200 for the bad text and 10 spare
    // make 228. A copy would need 226 more, so it cannot fit, while a short new text under the
    // same key can, because it replaces the 200.
    storage->quotaBytes = storage->Texts().begin()->first.size() + bad.size() + 10;
    LogCapture log;
    TextStoragePreferenceStore prefs(storage, kPrefs);
    EXPECT_EQ(log.Count(Log::Level::Error, "starting on defaults"), 1);
    EXPECT_EQ(storage->Texts().at(kPrefs), bad);
    prefs.SetInt("Level", 3);
    prefs.Flush();
    EXPECT_EQ(TextStoragePreferenceStore(storage, kPrefs).GetInt("Level"), 3)
        << "the write replaces the bad text";
}

TEST(TextStorageStores, AFullStorageGivesOneErrorAndTheNextChangeTriesAgain) {
    auto storage = std::make_shared<MemoryTextStorage>();
    TextStoragePreferenceStore prefs(storage, kPrefs);
    storage->quotaBytes = 40; // too small for any preference text
    LogCapture log;
    // Every pass changes Level, so each Flush has something to write and fails, yet only the first
    // failure is reported.
    for (int frame = 0; frame < 5; ++frame) {
        prefs.SetInt("Level", frame + 1);
        prefs.Flush();
    }
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("the storage is full"));
    EXPECT_EQ(prefs.GetInt("Level"), 5) << "the game goes on with the values in memory";
    // A failed write clears the dirty flag here, unlike in FilePreferenceStore, which stays dirty
    // and retries on the next Flush.
    EXPECT_FALSE(prefs.IsDirty()) << "no retry every frame while nothing changes";

    storage->quotaBytes = SIZE_MAX; // the player freed some space
    // Freeing space does not start a write by itself; this change makes the store dirty again.
    prefs.SetInt("Coin", 9);
    prefs.Flush();
    EXPECT_TRUE(log.Contains("saved again"));
    TextStoragePreferenceStore reloaded(storage, kPrefs);
    EXPECT_EQ(reloaded.GetInt("Level"), 5) << "the whole map is written, with the changes that failed before";
    EXPECT_EQ(reloaded.GetInt("Coin"), 9);
}

TEST(TextStorageStores, ARefusedStorageGivesOneErrorAndTheGameGoesOnInMemory) {
    auto storage = std::make_shared<MemoryTextStorage>();
    // Set before the stores are built, so their very first read is refused and the error lines
    // come from the constructors. The later saves and flushes add none.
    storage->refused = true;
    LogCapture log;
    TextStoragePreferenceStore prefs(storage, kPrefs);
    TextStorageSaveFileStore save(storage, kSave);
    for (int frame = 0; frame < 3; ++frame) {
        prefs.SetInt("Level", frame);
        prefs.Flush();
        save.Save("Runner.speed", Json(frame));
        save.Flush();
    }
    EXPECT_EQ(log.Count(Log::Level::Error), 2) << "one line per store, at start-up";
    EXPECT_TRUE(log.Contains("refuses"));
    EXPECT_EQ(prefs.GetInt("Level"), 2);
    EXPECT_EQ(save.Load("Runner.speed"), Json(2));
}

// What could not be read is never written over, even once the storage answers again.
TEST(TextStorageStores, AStoreWhoseTextWasRefusedNeverWritesOverIt) {
    auto storage = std::make_shared<MemoryTextStorage>();
    {
        TextStoragePreferenceStore earlier(storage, kPrefs);
        earlier.SetInt("Level", 42);
    }
    const std::string stored = storage->Texts().at(kPrefs);
    storage->refused = true;
    LogCapture log;
    TextStoragePreferenceStore prefs(storage, kPrefs);
    // Access returns before the first change, so this write could succeed. The store has to
    // remember that its initial read was refused and hold the write back, or the stored 42 would
    // be lost.
    storage->refused = false;
    prefs.SetInt("Level", 1);
    prefs.Flush();
    EXPECT_EQ(storage->Texts().at(kPrefs), stored);
    EXPECT_EQ(log.Count(Log::Level::Error), 1) << "the one line at start-up says nothing is kept";
    EXPECT_EQ(TextStoragePreferenceStore(storage, kPrefs).GetInt("Level"), 42);
}

TEST(TextStorageStores, StringsThatAreNotUtf8AreStoredWithTheBadBytesReplaced) {
    auto storage = std::make_shared<MemoryTextStorage>();
    {
        TextStoragePreferenceStore prefs(storage, kPrefs);
        // The byte 0xFF never occurs in valid UTF-8. The literal is split because B is a hex digit
        // and would otherwise be read as part of the \xff escape.
        prefs.SetString("PlayerName", std::string("A\xff") + "B");
        prefs.SetInt("Level", 6);
    }
    LogCapture log;
    TextStoragePreferenceStore prefs(storage, kPrefs);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    EXPECT_EQ(prefs.GetInt("Level"), 6) << "one bad string does not cost the other values";
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: one bad byte becomes one
    // such character, and the A and B around it stay.
    EXPECT_EQ(prefs.GetString("PlayerName"), "A\xEF\xBF\xBD"
                                             "B");
}
