// Fixture for the result screens: the UI fixture plus a state machine that has reached the end
// of a level, a gameplay controller whose in-level counter (mainCurrency) takes the payments,
// and a recording player of sound requests.
#pragma once

#include "../ui/UiFixture.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/services/AudioRequest.h"

#include <vector>

namespace Testing {

class ResultsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::SceneObject& managers = scene->CreateObject("Managers");
        managers.SetActive(false);
        auto data = std::make_shared<Game::CurrencyData>();
        (*data)[Game::CurrencyType::InGameCurrency] = {0, "", {}};
        managers.AddComponent<Game::CurrencyManager>().currencyData.asset = data;
        gameManager = &managers.AddComponent<Game::GameManager>();
        controller = &managers.AddComponent<Game::GameplayController>();
        gameManager->gameplayController = controller;
        Engine::SceneObject& money = scene->CreateObject("InGameMoney");
        money.SetActive(false);
        counter = &money.AddComponent<Game::CurrencyController>();
        counter->currencyType = Game::CurrencyType::InGameCurrency;
        controller->mainCurrency = counter;
        managers.SetActive(true);
        money.SetActive(true);
        Game::AudioRequest::SetPlayer(this, [this](Game::AudioType t, float) { sounds.push_back(t); });
        Step(); // Intro
    }

    // The state machine at the end of a won (or lost) level.
    void FinishLevel(bool success) {
        gameManager->ShowLoading();
        gameManager->OpenMenu();
        gameManager->StartGameplay();
        Game::EventManager::OnGameplayFinished(success);
    }

    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->Delivered())
            if (e.kind == Engine::AnalyticsClient::Event::Kind::Design) names.push_back(e.name);
        return names;
    }

    Game::GameManager* gameManager = nullptr;
    Game::GameplayController* controller = nullptr;
    Game::CurrencyController* counter = nullptr;
    std::vector<Game::AudioType> sounds;
};

} // namespace Testing
