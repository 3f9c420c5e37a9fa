// Player customization on the shipped screens: the defaults of a new player, every choice stored
// at once and shown on the board's and the preview's row, restored after a restart, the name
// field's limits, the tabs, and stored choices the lists do not have.
#include "BoardFixture.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyboardFeed.h"

#include <string>

using namespace Game;

namespace {

// The accessors go through `customization` and `panel`, which Build() sets, so no test may call
// them before it. They look the object up on each call and therefore stay right after Restart().
class CustomizationTest : public Testing::BoardTest {
protected:
    NameSelectionPanel& NameTab() { return *customization->nameSelectionPanel; }
    IconSelectionPanel& IconTab() { return *customization->iconSelectionPanel; }
    CountrySelectionPanel& FlagTab() { return *customization->flagSelectionPanel; }
    Engine::UI::InputField& Field() { return *NameTab().inputField; }
    LeaderboardItem& Preview() { return *NameTab().leaderboardItemFake; }
    const LeaderboardData& Data() { return *IconTab().leaderboardData; }
    // What a row shows.
    static std::string NameOn(LeaderboardItem& row) { return row.nameText->GetText(); }
    // Returns the sprite's address, so the tests compare which sprite a row holds, not what it
    // looks like.
    static const Engine::Sprite* IconOn(LeaderboardItem& row) { return row.playerIcon->GetSprite().get(); }
    static const Engine::Sprite* FlagOn(LeaderboardItem& row) { return row.countryFlag->GetSprite().get(); }
    // Opens the screen from the board, as its button does.
    void Open() {
        panel->ShowPanel();
        panel->customizationButton->Press();
        // A failed ASSERT only leaves this helper; the calling test carries on.
        ASSERT_TRUE(customization->GetObject().ActiveInHierarchy());
    }
    // Restarts the screens on the same stored values.
    void Restart() {
        // The old screens must be gone before Build() clones new ones. The stored values are not
        // touched, so the new screens read what the old ones wrote. References to old rows or
        // buttons are invalid afterwards.
        scene->DestroyImmediate(*root);
        Build();
    }
};

TEST_F(CustomizationTest, ANewPlayerIsYouWithTheFirstIconAndFlagAndTheScreenStartsHidden) {
    Build();
    EXPECT_FALSE(customization->GetObject().ActiveSelf());
    for (LeaderboardItem* row : {&Player(), &Preview()}) {
        EXPECT_EQ(NameOn(*row), "You");
        EXPECT_EQ(IconOn(*row), Data().playerFakeIcons[0].Get());
        EXPECT_EQ(FlagOn(*row), Data().countryFlags[0].Get());
    }
    // These are ASSERTs because the lines below index the buttons; each list entry must have its
    // own button.
    ASSERT_EQ(IconTab().Buttons().size(), Data().playerFakeIcons.size());
    ASSERT_EQ(FlagTab().Buttons().size(), Data().countryFlags.size());
    EXPECT_TRUE(IconTab().Buttons()[0]->IsMarked());
    EXPECT_FALSE(IconTab().Buttons()[1]->IsMarked());
}

TEST_F(CustomizationTest, ChoicesAreStoredAtOnceShownOnBothRowsAndRestoredAfterARestart) {
    Build();
    Open();
    Field().ActivateInputField();
    // Appending adds to the text already there, so without this the default name would stay in
    // front and give "YouZed".
    Field().SetText("");
    for (const char* key : {"Z", "e", "d"})
        Field().AppendText(key);
    EXPECT_EQ(prefs->GetString(PlayerPrefKeys::PlayerName, "?"), "Zed") << "stored on every keystroke";
    EXPECT_EQ(NameOn(Player()), "Zed");
    EXPECT_EQ(NameOn(Preview()), "Zed");
    customization->OpenPanel(IconTab());
    IconTab().Buttons()[5]->button->Press();
    customization->OpenPanel(FlagTab());
    FlagTab().Buttons()[7]->button->Press();
    // The fallback of -1 is no valid index, so a key that was never written fails the check
    // instead of passing as a choice.
    EXPECT_EQ(prefs->GetInt(PlayerPrefKeys::SelectedIconIndex, -1), 5);
    EXPECT_EQ(prefs->GetInt(PlayerPrefKeys::SelectedCountryIndex, -1), 7);
    // The icon is checked on the board's row and the flag on the preview's, so each choice is
    // followed to a different row.
    EXPECT_EQ(IconOn(Player()), Data().playerFakeIcons[5].Get());
    EXPECT_EQ(FlagOn(Preview()), Data().countryFlags[7].Get());
    EXPECT_TRUE(FlagTab().Buttons()[7]->IsMarked());
    EXPECT_FALSE(FlagTab().Buttons()[0]->IsMarked()) << "one mark at a time";
    customization->applyButton->Press();
    EXPECT_FALSE(customization->GetObject().ActiveSelf());

    // Everything was checked as stored before Apply was pressed, so what comes back here does not
    // depend on that button.
    Restart();
    EXPECT_EQ(NameOn(Player()), "Zed");
    EXPECT_EQ(IconOn(Player()), Data().playerFakeIcons[5].Get());
    EXPECT_EQ(FlagOn(Player()), Data().countryFlags[7].Get());
    EXPECT_TRUE(FlagTab().Buttons()[7]->IsMarked());
    EXPECT_EQ(Field().GetText(), "Zed");
}

TEST_F(CustomizationTest, ClearingTheNameStoresAnEmptyName) {
    Build();
    Open();
    Field().ActivateInputField();
    EXPECT_EQ(Field().GetText(), "You");
    // One Backspace for each letter of "You".
    for (int i = 0; i < 3; ++i)
        Field().Backspace();
    // An empty stored name differs from no stored name: HasKey and the "?" fallback tell them
    // apart, since a missing key would read as "?".
    EXPECT_TRUE(prefs->HasKey(PlayerPrefKeys::PlayerName));
    EXPECT_EQ(prefs->GetString(PlayerPrefKeys::PlayerName, "?"), "");
    EXPECT_EQ(NameOn(Player()), "");
}

TEST_F(CustomizationTest, TheNameFieldTakesSixteenCharactersOfPrintableText) {
    Build();
    Open();
    // The second case types 18 two-byte characters and keeps 16, which is 32 bytes, so the limit
    // cannot be counting bytes. In the broken case 0xFF never occurs in UTF-8, and 0xC3 needs a
    // continuation byte; "(" is not one, so 0xC3 is dropped and "(" stays.
    struct Case {
        std::string typed, stored;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOP"}, // 16 of 21
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, // characters, not bytes
        {"Tab\tNew\nLine\x7f", "TabNewLine"},                 // control characters
        {"Bad\xFF\xC3(UTF-8", "Bad(UTF-8"},                   // broken bytes
        {"Mia \xF0\x9F\x8D\x8B", "Mia \xF0\x9F\x8D\x8B"},     // beyond the basic plane
    };
    for (const Case& c : cases) {
        // Empties the field first, or the previous case's text would use up part of the sixteen
        // characters.
        Field().SetText("");
        Field().ActivateInputField();
        Field().AppendText(c.typed);
        EXPECT_EQ(prefs->GetString(PlayerPrefKeys::PlayerName, "?"), c.stored) << c.typed;
        EXPECT_EQ(NameOn(Player()), c.stored) << c.typed;
    }
}

TEST_F(CustomizationTest, AHandEditedLongNameIsShownCutAndStoredOnlyWhenEdited) {
    const std::string longName = "Abcdefghijklmnopqrstuvwxyz0123";
    // Written straight to the preferences before Build(), past the field's limit, because the
    // screens read the name while they start. The name has 30 characters and the rows show
    // "Abcdefghijklmnop".
    prefs->SetString(PlayerPrefKeys::PlayerName, longName);
    Build();
    EXPECT_EQ(NameOn(Player()), longName.substr(0, 16));
    EXPECT_EQ(Field().GetText(), longName.substr(0, 16));
    // Showing the cut name must not write it back; the full text has to survive a start without an
    // edit.
    EXPECT_EQ(prefs->GetString(PlayerPrefKeys::PlayerName, "?"), longName)
        << "nothing stored is lost unasked";
}

TEST_F(CustomizationTest, PressingTheSelectedFlagKeepsItsMarkAndStoresItAgain) {
    Build();
    Open();
    customization->OpenPanel(FlagTab());
    // Flag 0 is already selected by default. With its key deleted after the screen opened, a
    // stored 0 can only come from the press below.
    prefs->DeleteKey(PlayerPrefKeys::SelectedCountryIndex);
    FlagTab().Buttons()[0]->button->Press();
    EXPECT_TRUE(FlagTab().Buttons()[0]->IsMarked());
    EXPECT_EQ(prefs->GetInt(PlayerPrefKeys::SelectedCountryIndex, -1), 0);
}

// One index lies past the end and the other is negative, so both bounds are covered. Neither may
// fall back to marking the first button.
TEST_F(CustomizationTest, AStoredChoiceBeyondTheListMarksNothingAndLeavesTheRows) {
    prefs->SetInt(PlayerPrefKeys::SelectedIconIndex, 99);
    prefs->SetInt(PlayerPrefKeys::SelectedCountryIndex, -3);
    Build();
    for (const auto& button : IconTab().Buttons())
        EXPECT_FALSE(button->IsMarked());
    for (const auto& button : FlagTab().Buttons())
        EXPECT_FALSE(button->IsMarked());
    // The rows keep what the content gave them.
    EXPECT_NE(IconOn(Player()), nullptr);
    EXPECT_NE(FlagOn(Player()), nullptr);
}

TEST_F(CustomizationTest, TabsShowOneContentDrawnOnTopAndTheNameTabAsksForTheKeyboard) {
    Build();
    Open();
    int keyboards = 0;
    // Added after Open(), so a request made while opening is not counted and the counter covers
    // the tab presses alone.
    Engine::UI::KeyboardFeed::OnKeyboardRequested().Add(this, [&](const std::string&) { ++keyboards; });
    customization->iconButton->Press();
    EXPECT_TRUE(IconTab().content->GetObject().ActiveSelf());
    EXPECT_FALSE(NameTab().content->GetObject().ActiveSelf());
    // The open tab must be its parent's last child, since later siblings are drawn over earlier
    // ones.
    EXPECT_EQ(&IconTab().GetObject(), IconTab().GetObject().Parent()->Children().back().get());
    EXPECT_EQ(keyboards, 0);
    customization->nameButton->Press();
    EXPECT_TRUE(NameTab().content->GetObject().ActiveSelf());
    EXPECT_FALSE(IconTab().content->GetObject().ActiveSelf());
    EXPECT_EQ(keyboards, 1);
    EXPECT_TRUE(Field().IsFocused());
    // The handler captures the local counter by reference, so it has to be removed before the test
    // returns; a later request would otherwise write to a dead variable.
    Engine::UI::KeyboardFeed::OnKeyboardRequested().Remove(this);
}

} // namespace
