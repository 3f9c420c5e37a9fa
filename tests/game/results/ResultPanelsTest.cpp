// The success panel's two layouts (reward multiplier or continue button), its gold label and
// sound; the fail panel's retry and pass.
#include "ResultsFixture.h"
#include "game/results/FinishFailPanel.h"
#include "game/results/FinishSuccessPanel.h"
#include "game/ui/ExtensionMethod.h"

using namespace Game;

namespace {

class SuccessPanelTest : public Testing::ResultsTest {
protected:
    // The layout flag and all references are set before the root is activated, since the panel
    // reads them as it starts up. It then gets one frame, is hidden again, and the level is
    // finished as won, so each test begins just before ShowPanel.
    void Build(bool rewardLayout) {
        panel = &MakePanel<FinishSuccessPanel>("Success", /*active*/ false);
        Engine::SceneObject& root = panel->GetObject();
        panel->rewardPanelActive = rewardLayout;
        panel->goldEarnedText = &MakeText("Title", &root);
        Engine::SceneObject& dial = MakeRect("Multiplier", {900, 700}, &root);
        dial.AddComponent<Engine::UI::Image>();
        multiplier = &dial.AddComponent<RewardMultiplier>();
        // The middle slot is 1.5 and the values mirror around it; with a base of 100 the dial can
        // pay 300, 200 or 150.
        multiplier->rewardMultipliers = {3, 2, 1.5f, 2, 3};
        multiplier->goldEarned = &MakeText("Gold", &dial);
        multiplier->claimButton = &MakeButton("Claim", &dial);
        dial.SetActive(true);
        panel->rewardMultiplier = multiplier;
        panel->continueButton = &MakeButton("Continue", &root);
        panel->passButton = &MakeButton("Pass", &root);
        panel->panelAnimator = &root.AddComponent<PanelAnimator>();
        // The list below is set by hand, title first and dial second, so the pop-in has exactly
        // two parts. The frame counts in the tests depend on that number.
        panel->panelAnimator->autoSelectAnimatedObjects = false;
        panel->panelAnimator->animatedTransforms = {
            Engine::Ref<Engine::SceneObject>(&panel->goldEarnedText->GetObject()),
            Engine::Ref<Engine::SceneObject>(&dial)};
        root.SetActive(true);
        Step();
        panel->HidePanel(false);
        FinishLevel(true);
    }
    FinishSuccessPanel* panel = nullptr;
    RewardMultiplier* multiplier = nullptr;
};

TEST_F(SuccessPanelTest, TheRewardLayoutOpensTheMultiplierAfterThePopIn) {
    Build(true);
    // This amount reaches the panel's title only. The dial has its own label, which reads 100
    // after ShowPanel and not 345.
    EventManager::OnUpdateGoldCount(345);
    EXPECT_EQ(panel->goldEarnedText->GetText(), "345");
    panel->ShowPanel();
    EXPECT_FALSE(panel->continueButton->GetObject().ActiveSelf());
    EXPECT_EQ(multiplier->goldEarned->GetText(), "100");
    EXPECT_EQ(sounds, (std::vector<AudioType>{AudioType::Success}));
    // Two parts: completion at 0.4 + 0.2 x 2 s, then the dial's own 0.4 s pop before the swing.
    Step(46);
    EXPECT_FALSE(multiplier->GetObject().ActiveSelf()) << "the dial waits for the pop-in";
    // At 60 frames a second the pop-in ends at 0.8 s, frame 48. After 46 frames the dial is still
    // hidden, after 50 it is open but popping, and after 76 (1.27 s) its own 0.4 s are over and it
    // swings.
    Step(4);
    EXPECT_TRUE(multiplier->GetObject().ActiveSelf());
    EXPECT_FALSE(multiplier->IsSwinging());
    Step(26);
    EXPECT_TRUE(multiplier->IsSwinging());
}

TEST_F(SuccessPanelTest, ThePlainLayoutPopsTheContinueButtonLastAndGoesStraightToTheMenu) {
    Build(false);
    EXPECT_EQ(panel->panelAnimator->animatedTransforms.back().Get(), &panel->continueButton->GetObject())
        << "the continue button takes the multiplier's place in the pop-in";
    panel->ShowPanel();
    EXPECT_TRUE(panel->continueButton->GetObject().ActiveSelf());
    EXPECT_FALSE(multiplier->GetObject().ActiveSelf());
    // Two seconds, well past the 0.8 s at which the reward layout would have opened the dial.
    Step(120);
    EXPECT_FALSE(multiplier->GetObject().ActiveSelf()) << "the multiplier never opens";
    int clicks = 0;
    ExtensionMethod::OnButtonClicked().Add(&clicks, [&] { ++clicks; });
    panel->continueButton->Press();
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter->GetCurrentAmount(), 0) << "the plain layout pays no multiplier";
}

TEST_F(SuccessPanelTest, ThePassButtonReturnsToTheMenu) {
    Build(true);
    panel->ShowPanel();
    panel->passButton->Press();
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);
}

// ---------------------------------------------------------------- fail

class FailPanelTest : public Testing::ResultsTest {
protected:
    // Leaves the panel open on a lost level. The pass flag is set before activation, so the panel
    // starts with the right buttons.
    void Build(bool passOffered) {
        panel = &MakePanel<FinishFailPanel>("Fail", false);
        panel->skipButtonActive = passOffered;
        panel->retryButton = &MakeButton("Retry", &panel->GetObject());
        panel->passButton = &MakeButton("Pass", &panel->GetObject());
        panel->GetObject().SetActive(true);
        // Records the state at the moment of the call, which makes the order visible: "FinishFail"
        // proves that the skip ran before the change to the menu.
        controller->OnLevelSkipped = [this] {
            skipped.push_back(Engine::EnumToString(gameManager->CurrentGameState()));
        };
        FinishLevel(false);
        panel->ShowPanel();
    }
    FinishFailPanel* panel = nullptr;
    std::vector<std::string> skipped; // the state at each skip
};

TEST_F(FailPanelTest, ThePassButtonIsOfferedOnlyWhenTheSceneSaysSo) {
    Build(false);
    EXPECT_FALSE(panel->passButton->GetObject().ActiveSelf());
    EXPECT_TRUE(panel->retryButton->GetObject().ActiveSelf());
    EXPECT_EQ(sounds, (std::vector<AudioType>{AudioType::Fail}));
}

TEST_F(FailPanelTest, APassSkipsTheLevelBeforeTheMenuAndIsReportedOnce) {
    Build(true);
    panel->passButton->Press();
    // Must add neither a second skip nor a second event, although the state is still FinishFail
    // and the panel has not left yet.
    panel->passButton->Press(); // a second press while the first pass is under way
    EXPECT_EQ(skipped, (std::vector<std::string>{"FinishFail"}));
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"FailRewarded"})) << "sent at once";
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::FinishFail);
    Step(3); // two frames of real time
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);

    gameManager->StartGameplay();
    // The state is already Menu, so only play and the loss are repeated here; FinishLevel would go
    // through loading and the menu again. The second round shows that the block on repeated
    // presses ends when the panel is shown again.
    EventManager::OnGameplayFinished(false);
    panel->ShowPanel();
    panel->passButton->Press();
    Step(3);
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"FailRewarded", "FailRewarded"})) << "once per pass";
}

TEST_F(FailPanelTest, RetryGoesBackToTheMenuWithoutSkippingOrReporting) {
    Build(true);
    panel->retryButton->Press();
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);
    EXPECT_TRUE(skipped.empty());
    // The retry shares its destination with the pass, so the empty skip list and event list are
    // what tell the two apart.
    EXPECT_TRUE(DesignEvents().empty());
}

} // namespace
