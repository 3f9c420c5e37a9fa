// Fixture for the leaderboard's tests: the shipped leaderboard screens (content/UI/Leaderboard:
// the board, its rows, the league-up and customization screens, the rank and league systems)
// cloned under a test canvas, on a half-size screen so that canvas units and pixels differ.
// `adjust` changes the template's copy before it is cloned (other layouts, leagues); the menu's
// show button is a plain button on the test canvas.
#pragma once

#include "../ui/UiFixture.h"
#include "game/competition/CustomizationPanelController.h"
#include "game/competition/LeaderboardPanel.h"
#include "game/competition/LeagueSystem.h"
#include "game/competition/LeagueUpPanel.h"
#include "game/competition/PlayerRankSystem.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <functional>
#include <memory>
#include <string>

namespace Testing {

class BoardTest : public UiTest {
protected:
    void SetUp() override {
        Engine::Input::SetScreen(Engine::Vec2(540, 960), 160);
        UiTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        UiTest::TearDown();
        Engine::Input::Reset();
    }

    // Builds the screens and runs their first frame (the board hides itself).
    void Build(const std::function<void(Engine::SceneObject& root)>& adjust = nullptr) {
        auto source = Engine::Resources::LoadTemplate("UI/Leaderboard");
        ASSERT_TRUE(source && source->Root());
        std::unique_ptr<Engine::SceneObject> copy = Engine::CloneTree(*source->Root());
        // The show button lives in the menu, outside these screens.
        showButton = &MakeButton("LeaderboardButton");
        PanelOf(*copy).showButton = showButton;
        if (adjust) adjust(*copy);
        root = scene->Instantiate(*copy, &CanvasObject());
        ASSERT_TRUE(root);
        panel = root->Find("LeaderboardPanel")->GetComponent<Game::LeaderboardPanel>();
        ranks = root->GetComponent<Game::PlayerRankSystem>();
        leagues = root->GetComponent<Game::LeagueSystem>();
        leagueUp = root->Find("LeagueUpPanel")->GetComponent<Game::LeagueUpPanel>();
        customization = root->Find("CustomizationPanel")->GetComponent<Game::CustomizationPanelController>();
        ASSERT_TRUE(panel && ranks && leagues && leagueUp && customization);
        Step();
    }

    // The panel of a template copy, for `adjust`.
    static Game::LeaderboardPanel& PanelOf(Engine::SceneObject& copy) {
        return *copy.Find("LeaderboardPanel")->GetComponent<Game::LeaderboardPanel>();
    }

    Game::LeaderboardItem& Player() { return *panel->player; }
    Game::LeaderboardItem& Row(int slot) { return *panel->leaderboardItems[static_cast<size_t>(slot)]; }
    bool CloseShown() const { return panel->closeButton && panel->closeButton->ActiveInHierarchy(); }
    // Distance of the player's row from a slot, in world units.
    float PlayerOffFromSlot(int slot) {
        return glm::length(Player().GetObject().Position() - panel->SlotWorldPosition(slot));
    }
    // Frames until `done` holds (at most `limit` frames); false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 60 * 60, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step(1, dt);
        }
        return done();
    }

    Engine::Ref<Engine::SceneObject> root;
    Game::LeaderboardPanel* panel = nullptr;
    Game::PlayerRankSystem* ranks = nullptr;
    Game::LeagueSystem* leagues = nullptr;
    Game::LeagueUpPanel* leagueUp = nullptr;
    Game::CustomizationPanelController* customization = nullptr;
    Engine::UI::Button* showButton = nullptr;
};

} // namespace Testing
