// Localization: translated texts with fallbacks, the current language and its detection, and
// the terms file read through the resource loader.
#include "platform/services/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/Culture.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

using namespace Engine;

namespace {
// Tests a Localization that loads its terms from JSON under the content root and answers from the
// current language, or else with the caller's fallback. The terms are uneven on purpose: Ready has
// no Turkish text and Bronze only English, which gives the fallback cases something to miss.
// Current is shared and loads on first use, so a test has to set the content root before touching
// it, while other tests build their own instance and call Load. The current language changes by
// name or by detection from the shared Culture.
const char* kTerms = R"({
  "languages": ["English", "German", "Turkish"],
  "terms": {
    "You": {"English": "You", "German": "Du", "Turkish": "Sen"},
    "Ready": {"English": "Ready", "German": "Bereit"},
    "Bronze": {"English": "Bronze"}
  }
})";

class LocalizationTest : public Testing::SceneTest {
protected:
    // The root and the file must be in place before a test first calls Localization::Current,
    // since that is when the terms are read.
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetContentRoot(dir.Path());
        dir.Write("Localization/Terms.json", kTerms);
    }
    Testing::TempDir dir;
};
} // namespace

TEST_F(LocalizationTest, TranslatesTermsAndFallsBackWhenThereIsNoText) {
    Localization& l = Localization::Current(); // loads the content's terms on first use
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(l.GetTranslation("You", "You"), "You");
    ASSERT_TRUE(l.SetCurrentLanguage("German"));
    EXPECT_EQ(l.GetTranslation("You", "You"), "Du");
    EXPECT_EQ(l.GetTranslation("Ready"), "Bereit");
    // No German text, and no such term at all: the fallback, or nothing without one.
    EXPECT_EQ(l.GetTranslation("Bronze", "Bronze"), "Bronze");
    EXPECT_EQ(l.GetTranslation("Mission Completed", "fallback"), "fallback");
    EXPECT_EQ(l.GetTranslation("Mission Completed"), "");
    // Unlike GetTranslation, this tells a missing text from an empty one. Bronze has no German
    // text, yet the term itself exists.
    EXPECT_FALSE(l.FindTranslation("Bronze").has_value());
    EXPECT_TRUE(l.HasTerm("Bronze"));
}

TEST_F(LocalizationTest, LanguageIsSetOrDetectedFromTheDeviceCulture) {
    Localization& l = Localization::Current();
    int changes = 0;
    // Counts real changes: the detection of Turkish and the later return to English. The refused
    // Klingon and the unsupported Japanese add none.
    l.LanguageChanged().Add([&] { ++changes; });

    LogCapture log;
    EXPECT_FALSE(l.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(log.Count(Log::Level::Warning, "Klingon"), 1);

    Culture::SetCurrent(Culture::FromName("tr_TR.UTF-8"));
    l.DetectLanguage();
    EXPECT_EQ(l.CurrentLanguage(), "Turkish");
    EXPECT_EQ(l.GetTranslation("You", "You"), "Sen");
    EXPECT_EQ(changes, 1);

    // A device language the game has no texts for keeps the current one.
    Culture::SetCurrent(Culture::FromName("ja_JP"));
    l.DetectLanguage();
    EXPECT_EQ(l.CurrentLanguage(), "Turkish");

    // Detection switched off (a feature switch) forces English and ignores the device.
    l.SetDetectionEnabled(false);
    // English is chosen by hand, then the device turns German. German is among the languages, so
    // detection would switch to it if it were still on.
    l.SetCurrentLanguage("English");
    Culture::SetCurrent(Culture::FromName("de_DE"));
    l.DetectLanguage();
    EXPECT_EQ(l.CurrentLanguage(), "English");
    EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, WithoutATermsFileEveryTermGivesItsFallbackQuietly) {
    // Replaces the root from SetUp before the first use of Current, so no terms are found.
    Resources::SetContentRoot(dir.File("empty"));
    LogCapture log;
    EXPECT_EQ(Localization::Current().GetTranslation("You", "You"), "You");
    // A missing file is an accepted state, so not even a warning is logged.
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LocalizationTest, BadEntriesAreReportedAndSkipped) {
    dir.Write("Localization/Bad.json", R"({"languages": ["English", 4],
      "terms": {"You": {"English": "You", "French": "Toi"}, "Free": {"English": 5}, "Gold": "Gold",
                "Ready": {"English": "Ready"}}})");
    Localization l;
    LogCapture log;
    ASSERT_TRUE(l.Load("Localization/Bad"));
    // One error each for the language 4, the unlisted French, the number given as the text of
    // Free, and Gold, whose entry is not an object. The good entries around them still load.
    EXPECT_EQ(log.Count(Log::Level::Error), 4);
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Localization/Bad"), 4);
    EXPECT_TRUE(log.Contains("French"));
    EXPECT_EQ(l.Languages(), std::vector<std::string>{"English"});
    EXPECT_EQ(l.GetTranslation("You"), "You");
    EXPECT_EQ(l.GetTranslation("Free", "Free"), "Free");
    EXPECT_EQ(l.GetTranslation("Ready"), "Ready");

    log.Clear();
    // The JSON stops in the middle of an array, so the whole file is refused with a single error
    // instead of entry by entry.
    dir.Write("Localization/Broken.json", "{\"languages\": [");
    EXPECT_FALSE(l.Load("Localization/Broken"));
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_EQ(l.GetTranslation("Ready"), "Ready") << "a failed load keeps what was loaded";
}

TEST(LocalizationContent, TheGameTermsFileLoadsCleanly) {
    Statics::ResetAll();
    // Reads the game's real content instead of a temporary directory, so a bad entry in the
    // shipped terms fails here.
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    Localization l;
    LogCapture log;
    ASSERT_TRUE(l.Load());
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    // The fallback differs from the expected text, so You can only have come from the file.
    EXPECT_EQ(l.GetTranslation("You", "?"), "You");
    Statics::ResetAll();
}
