// The rating prompt: armed by a level finished at the review level, fired once per install on
// the return from a won level, its stars, the thank-you state, the back button's lock while the
// store review comes up, and the direct review with the panel switched off.
#include "../ui/UiFixture.h"
#include "game/flow/EventManager.h"
#include "game/flow/MenuReturnPrompts.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/RateUsPanel.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Image.h"

using namespace Game;

namespace {

// Drives the prompt through its real path: FinishLevel() raises the event that arms it,
// ReturnToMenu() runs the return prompts that show it, and closed counts how often such a return
// has come to its end.
class RateUsTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        review = std::make_shared<Engine::RecordingStoreReview>();
        // Installed before Build(), so the panel and the handler find the recorder from their
        // first step on.
        Engine::StoreReview::Install(review);
        analytics->Initialize();
        Build();
    }

    // The panel and the handler as the scene has them, started.
    void Build() {
        panel = &MakePanel<RateUsPanel>("RateUs", false);
        Engine::SceneObject& root = panel->GetObject();
        panel->starButtons.clear();
        // The centres run from -320 to 320 in steps of 160. With a width of 150 that leaves gaps
        // of 10, so no star covers its neighbour.
        for (int i = 0; i < 5; ++i)
            panel->starButtons.emplace_back(
                &MakeButton("Star" + std::to_string(i + 1), &root, {150, 150}, {-320.0f + 160 * i, 0}));
        panel->lightStarSprite = Sprite("Icon/star");
        panel->unlightStarSprite = Sprite("Icon/star-o");
        panel->rateButton = &MakeButton("Rate", &root, {500, 150}, {0, -300});
        panel->rateButton->SetInteractable(false);
        panel->backButton = &MakeButton("Back", &root, {500, 150}, {0, -500});
        panel->backButtonText = &MakeText("Label", &panel->backButton->GetObject());
        // The panel replaces this label while the button is locked and has to put it back
        // afterwards, so the tests compare with this text.
        panel->backButtonText->SetText("CLOSE");
        panel->thankYouText = &MakeText("ThankYou", &root);
        panel->tapOnStarsText = &MakeText("TapOnStars", &root);
        // Activated only after all the references are set, because the panel's start puts itself
        // into the rating state and hides.
        root.SetActive(true);
        handler = &scene->CreateObject("Handler").AddComponent<RateUsHandler>();
        Step();
        // closed is not reset here, so a test that builds twice goes on counting from its earlier
        // value.
        MenuReturnPrompts::Closed().Add(&closed, [this] { ++closed; });
    }
    // Makes an empty sprite in memory, so no image file is needed. Each call gives a new object,
    // and the tests tell the lit star from the unlit one by comparing the pointers.
    static Engine::AssetRef<Engine::Sprite> Sprite(const char* name) {
        Engine::AssetRef<Engine::Sprite> ref;
        ref.path = name;
        ref.asset = std::make_shared<Engine::Sprite>();
        ref.asset->name = name;
        return ref;
    }

    // A level finished (the stored level already advanced), then the return to the menu.
    void FinishLevel(int32_t storedLevel, bool won = true) {
        // The level has to be stored first, because the event decides at once whether the prompt
        // is armed.
        PlayerPrefKeys::SetLevel(storedLevel);
        EventManager::OnGameplayFinished(won);
    }
    void ReturnToMenu() {
        MenuReturnPrompts::Run();
        Step();
    }
    int32_t Checked() const { return prefs->GetInt("IsReviewChecked", 0); }
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->Delivered())
            if (e.kind == Engine::AnalyticsClient::Event::Kind::Design) names.push_back(e.name);
        return names;
    }
    // Reads the text's own flag, so it also works while the panel is hidden.
    bool Active(Engine::UI::Text* text) const { return text && text->GetObject().ActiveSelf(); }

    std::shared_ptr<Engine::RecordingStoreReview> review;
    RateUsPanel* panel = nullptr;
    RateUsHandler* handler = nullptr;
    int closed = 0;
};

TEST_F(RateUsTest, StartsHiddenInTheRatingStateWithTheRateButtonAsSet) {
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_TRUE(Active(panel->tapOnStarsText.Get()));
    EXPECT_FALSE(Active(panel->thankYouText.Get()));
    EXPECT_FALSE(panel->rateButton->Interactable());
}

TEST_F(RateUsTest, ArmedFromTheReviewLevelAndFiredOnTheNextReturnStoringUseAtOnce) {
    FinishLevel(2);
    ReturnToMenu();
    EXPECT_FALSE(panel->IsShown()) << "level 2 is below the review level 3";
    EXPECT_EQ(closed, 1) << "the return goes on without it";
    EXPECT_EQ(Checked(), 0);

    // Level 3 is the first that arms. The flag is only set here; the panel waits for the return to
    // the menu.
    FinishLevel(3);
    EXPECT_TRUE(RateUsPanel::IsReview());
    EXPECT_FALSE(panel->IsShown()) << "arming shows nothing yet";
    ReturnToMenu();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FLOAT_EQ(panel->CanvasGroup().Alpha(), 1);
    EXPECT_EQ(Checked(), 1) << "used as soon as it shows, before any rating";
    EXPECT_FALSE(RateUsPanel::IsReview());
    EXPECT_EQ(closed, 1) << "the return waits while it is up";

    Tap(*panel->backButton);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(closed, 2);
    // Level 4 would be high enough, but the stored IsReviewChecked keeps the prompt from being
    // armed or shown again.
    FinishLevel(4);
    ReturnToMenu();
    EXPECT_FALSE(panel->IsShown()) << "once only";
}

TEST_F(RateUsTest, AFailedLevelArmsAndTheNextWonReturnFires) {
    // Arming looks at the stored level and not at the result. ReturnToMenu() takes no result and
    // stands for the return from a won level.
    FinishLevel(3, /*won*/ false);
    ReturnToMenu();
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(RateUsTest, NeverAgainAfterARestart) {
    FinishLevel(3);
    ReturnToMenu();
    ASSERT_TRUE(panel->IsShown());
    // The next start: same stores, a new scene.
    scene->DestroyImmediate(panel->GetObject());
    // The stores are installed again after the reset, so that it cannot undo them. prefs is the
    // same object as before and still holds IsReviewChecked, the only thing that should stop the
    // prompt now.
    Engine::Statics::ResetAll();
    Engine::PreferenceStore::Install(prefs);
    Engine::StoreReview::Install(review);
    scene = std::make_unique<Engine::Scene>();
    canvas = &Engine::UI::UiFactory::CreateCanvas(*scene, "Canvas");
    Build();
    FinishLevel(9);
    ReturnToMenu();
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(RateUsTest, StarsLightUpToTheChosenOneAndUnlockTheRateButton) {
    FinishLevel(3);
    ReturnToMenu();
    // Index 2 is the third star, so the rating is the index plus one.
    panel->starButtons[2]->Press();
    EXPECT_EQ(panel->CurrentStarRating(), 3);
    for (int i = 0; i < 5; ++i) {
        auto* image = panel->starButtons[i]->GetObject().GetComponent<Engine::UI::Image>();
        EXPECT_EQ(image->GetSprite(), i < 3 ? panel->lightStarSprite.asset : panel->unlightStarSprite.asset)
            << i;
    }
    EXPECT_TRUE(panel->rateButton->Interactable());
    // A lower choice after a higher one has to turn stars off again: from three to one, the second
    // star goes dark.
    panel->starButtons[0]->Press();
    EXPECT_EQ(panel->starButtons[1]->GetObject().GetComponent<Engine::UI::Image>()->GetSprite(),
              panel->unlightStarSprite.asset);
}

// Three stars are the highest rating that counts as low. Four, in the next test, is the lowest
// that asks the store.
TEST_F(RateUsTest, ThreeStarsThankWithoutAReview) {
    FinishLevel(3);
    ReturnToMenu();
    panel->starButtons[2]->Press();
    panel->rateButton->Press();
    EXPECT_TRUE(Active(panel->thankYouText.Get()));
    EXPECT_FALSE(Active(panel->tapOnStarsText.Get()));
    EXPECT_FALSE(panel->rateButton->GetObject().ActiveSelf());
    EXPECT_FALSE(panel->starButtons[0]->GetObject().ActiveSelf());
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"LowStarRated"});
    EXPECT_EQ(review->RequestCount(), 0);
    EXPECT_TRUE(panel->backButton->Interactable()) << "the back button works at once";
    EXPECT_EQ(panel->backButtonText->GetText(), "CLOSE");
}

TEST_F(RateUsTest, FourStarsAskTheStoreAndLockTheBackButtonForFourRealSeconds) {
    FinishLevel(3);
    ReturnToMenu();
    panel->starButtons[3]->Press();
    panel->rateButton->Press();
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"HighStarRated"});
    EXPECT_EQ(review->RequestCount(), 1);
    EXPECT_EQ(review->Launched().size(), 1u) << "launched at once, inside the tap";
    EXPECT_FALSE(panel->backButton->Interactable());
    EXPECT_EQ(panel->backButtonText->GetText(), "Loading...");
    EXPECT_FALSE(MenuReturnPrompts::Dismiss()) << "nothing to press while it is locked";

    // With the game time stopped, the lock can only end if it counts unscaled time.
    scene->GetTime().timeScale = 0; // real time
    // At 60 frames a second this is 230 frames, about 3.8 seconds, so the lock still holds. The 12
    // frames that follow make 242 and pass the four seconds.
    Step(60 * 4 - 10);
    EXPECT_EQ(panel->backButtonText->GetText(), "Loading...");
    Step(12);
    EXPECT_EQ(panel->backButtonText->GetText(), "CLOSE");
    EXPECT_TRUE(panel->backButton->Interactable());
    // Once unlocked, dismissing works like a press on the back button: the panel hides and the
    // waiting return is completed.
    EXPECT_TRUE(MenuReturnPrompts::Dismiss());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(closed, 1);
}

TEST_F(RateUsTest, AFailedReviewRequestEndsSilentlyInTheThankYouState) {
    // The request is still counted, but nothing comes back that could be launched. The player sees
    // the same thank-you state as after a success.
    review->requestError = Engine::StoreReview::Error::RequestFailed;
    FinishLevel(3);
    ReturnToMenu();
    panel->starButtons[4]->Press();
    panel->rateButton->Press();
    EXPECT_EQ(review->RequestCount(), 1);
    EXPECT_TRUE(review->Launched().empty());
    EXPECT_TRUE(Active(panel->thankYouText.Get()));
}

TEST_F(RateUsTest, AReviewThatEndsLaterIsLaunchedThen) {
    // The request stays open until CompletePending(), so the launch has to come from its
    // completion and not from the press.
    review->completeAtOnce = false;
    FinishLevel(3);
    ReturnToMenu();
    panel->starButtons[4]->Press();
    panel->rateButton->Press();
    EXPECT_TRUE(review->Launched().empty());
    review->CompletePending();
    EXPECT_EQ(review->Launched().size(), 1u);
}

TEST_F(RateUsTest, SwitchedOffThePanelAsksForTheReviewDirectlyOrSkipsItWhereOnlyATapCan) {
    panel->isActive = false;
    FinishLevel(3);
    ReturnToMenu();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(review->RequestCount(), 1);
    EXPECT_EQ(review->Launched().size(), 1u);
    EXPECT_TRUE(DesignEvents().empty()) << "no rating, no analytics";
    // The one use is spent even though no panel was shown.
    EXPECT_EQ(Checked(), 1);
    EXPECT_EQ(closed, 1);

    // A browser: no tap, no page; one line says why.
    prefs->SetInt("IsReviewChecked", 0);
    Engine::Statics::ResetAll();
    Engine::PreferenceStore::Install(prefs);
    // A new recorder, so the request from the first half does not count below.
    review = std::make_shared<Engine::RecordingStoreReview>();
    review->needsTap = true;
    Engine::StoreReview::Install(review);
    scene = std::make_unique<Engine::Scene>();
    canvas = &Engine::UI::UiFactory::CreateCanvas(*scene, "Canvas");
    Build();
    // Set again because Build() has made a new panel.
    panel->isActive = false;
    Engine::LogCapture log;
    FinishLevel(3);
    ReturnToMenu();
    EXPECT_EQ(review->RequestCount(), 0);
    EXPECT_EQ(log.Count(Engine::Log::Level::Info, "only from a tap"), 1);
}

} // namespace
