// The prompts of the menu return: asked one at a time by order, each waiting for the one before
// to close, Closed raised once at the end; and only a won level's return runs them.
#include "game/flow/MenuReturnPrompts.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "support/GameTest.h"

#include <functional>
#include <string>
#include <vector>

using namespace Game;

namespace {

// Writes what the prompts and the Closed event do into one log, so that their order can be
// compared as a single list.
class MenuReturnPromptsTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MenuReturnPrompts::Closed().Add(this, [this] { log.push_back("closed"); });
    }
    // A prompt that shows and keeps its done for the test; or closes at once when `empty`.
    void AddPrompt(const void* owner, int order, std::string name, bool empty = false) {
        MenuReturnPrompts::Prompt p;
        p.order = order;
        // The contract of show: call done at once if there is nothing to show, or keep it and call
        // it when the prompt closes. The name and the flag are captured by value because the
        // lambda outlives this call.
        p.show = [this, name, empty](std::function<void()> done) {
            log.push_back(name + (empty ? " empty" : " shown"));
            if (empty)
                done();
            else
                pending = std::move(done);
        };
        p.dismiss = [this, name] {
            // Returning false tells the caller that nothing was on screen to close.
            if (!pending) return false;
            log.push_back(name + " dismissed");
            // Taken out and cleared before the call, because done brings up the next prompt, whose
            // show stores its own callback in pending. Clearing afterwards would wipe that one.
            std::function<void()> done = std::move(pending);
            pending = nullptr;
            done();
            return true;
        };
        MenuReturnPrompts::Add(owner, std::move(p));
    }
    std::vector<std::string> log;
    std::function<void()> pending;
    // The addresses serve as owner keys; the values are not used.
    int a = 0, b = 0, c = 0; // owners
};

TEST_F(MenuReturnPromptsTest, PromptsComeUpByOrderEachAfterTheOneBeforeClosed) {
    // Added in the opposite of the expected order, so the result has to come from the order field
    // and not from the order of adding.
    AddPrompt(&b, MenuReturnPrompts::RatingOrder, "rating");
    AddPrompt(&a, MenuReturnPrompts::LeaderboardOrder, "board");
    MenuReturnPrompts::Run();
    EXPECT_EQ(log, (std::vector<std::string>{"board shown"}));
    EXPECT_TRUE(MenuReturnPrompts::IsShowing());
    // A copy is kept because the rating's show replaces pending as soon as the board is done.
    std::function<void()> boardDone = pending;
    pending();
    EXPECT_EQ(log, (std::vector<std::string>{"board shown", "rating shown"}));
    boardDone(); // a second done of the same prompt changes nothing
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(MenuReturnPrompts::Dismiss());
    EXPECT_EQ(log, (std::vector<std::string>{"board shown", "rating shown", "rating dismissed", "closed"}));
    EXPECT_FALSE(MenuReturnPrompts::IsShowing());
    EXPECT_FALSE(MenuReturnPrompts::Dismiss());
}

TEST_F(MenuReturnPromptsTest, PromptsWithNothingToShowAreSkippedAndClosedComesOnce) {
    AddPrompt(&a, 1, "a", /*empty*/ true);
    AddPrompt(&b, 2, "b", /*empty*/ true);
    MenuReturnPrompts::Run();
    EXPECT_EQ(log, (std::vector<std::string>{"a empty", "b empty", "closed"}));
    log.clear();
    MenuReturnPrompts::Remove(&a);
    MenuReturnPrompts::Remove(&b);
    MenuReturnPrompts::Run();
    EXPECT_EQ(log, (std::vector<std::string>{"closed"})) << "no prompt: the menu is free at once";
}

TEST_F(MenuReturnPromptsTest, AnOwnerRemovedWhileItsPromptShowsCountsAsDone) {
    AddPrompt(&a, 1, "a");
    AddPrompt(&b, 2, "b");
    AddPrompt(&c, 3, "c");
    MenuReturnPrompts::Run();
    MenuReturnPrompts::Remove(&c); // not asked yet: skipped
    // Moves on to b although a never called its done. An owner that goes away while its prompt is
    // up must not leave the run stuck.
    MenuReturnPrompts::Remove(&a); // on screen: done
    EXPECT_EQ(log, (std::vector<std::string>{"a shown", "b shown"}));
    // This is b's callback by now. With c removed there is no prompt left, so Closed follows
    // directly.
    pending();
    EXPECT_EQ(log, (std::vector<std::string>{"a shown", "b shown", "closed"}));
}

TEST_F(MenuReturnPromptsTest, ANewReturnMakesTheOldDoneStale) {
    AddPrompt(&a, 1, "a");
    MenuReturnPrompts::Run();
    std::function<void()> stale = pending;
    // Starts again from the first prompt although a was never closed. The callback handed out by
    // the earlier run must no longer move this one on.
    MenuReturnPrompts::Run();
    stale();
    EXPECT_TRUE(MenuReturnPrompts::IsShowing());
    EXPECT_EQ(log, (std::vector<std::string>{"a shown", "a shown"}));
    pending();
    EXPECT_EQ(log.back(), "closed");
}

// ---------------------------------------------------------------- through the game manager

class MenuReturnFlowTest : public MenuReturnPromptsTest {
protected:
    // Ends with the game in Menu and one prompt registered. The changes on the way there are not
    // in the fade list, so they are not held back.
    void SetUp() override {
        MenuReturnPromptsTest::SetUp();
        auto& holder = scene->CreateObject("Managers");
        holder.SetActive(false);
        manager = &holder.AddComponent<GameManager>();
        auto& controller = holder.AddComponent<GameplayController>();
        manager->gameplayController = Engine::Ref<GameplayController>(&controller);
        manager->gameSettings.asset = std::make_shared<GameSettings>();
        // Both ways back to the menu fade, so that a won and a failed return differ only in their
        // result.
        manager->fadeTransitionList = {{GameState::FinishSuccess, GameState::Menu},
                                       {GameState::FinishFail, GameState::Menu}};
        // The fade cover: holds the change until the test lets it complete.
        EventManager::GameStateFaded().Add(
            this, [this](GameState, std::function<void()> done) { pendingFade = std::move(done); });
        holder.SetActive(true);
        Frames(1);
        manager->ShowLoading();
        manager->OpenMenu();
        // An empty prompt is done at once, so a whole run shows up as "board empty" and "closed"
        // without further calls.
        AddPrompt(&a, MenuReturnPrompts::LeaderboardOrder, "board", /*empty*/ true);
    }
    void PlayAndReturn(bool success) {
        manager->StartGameplay();
        manager->gameplayController->FinishGameplay(success, 0);
        // A finish with a delay of 0 still waits for a later update, so frames have to pass before
        // the result state can be read.
        Frames(2);
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_EQ(manager->CurrentGameState(), success ? GameState::FinishSuccess : GameState::FinishFail);
        // Starts the fade and no more: the change is announced when the test runs pendingFade.
        manager->ReturnMenu();
    }
    GameManager* manager = nullptr;
    std::function<void()> pendingFade;
};

TEST_F(MenuReturnFlowTest, AWonLevelRunsThePromptsAtFullCoverAndAFailedOneDoesNot) {
    PlayAndReturn(false);
    ASSERT_TRUE(pendingFade);
    // The log has to stay fully empty. A run without prompts would still have written "closed", so
    // this shows that no run was started.
    pendingFade();
    EXPECT_TRUE(log.empty()) << "a failed level never brings up the prompts";

    PlayAndReturn(true);
    EXPECT_TRUE(log.empty()) << "not before the cover is closed";
    ASSERT_TRUE(pendingFade);
    pendingFade();
    EXPECT_EQ(log, (std::vector<std::string>{"board empty", "closed"}));
}

} // namespace
