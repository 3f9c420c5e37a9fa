// Fixture for the result screens: the UI fixture plus a state machine that has reached the end
// of a level, a gameplay controller with its in-level counter (mainCurrency), the gold counter
// that takes the success screen's payments, and a recording player of sound requests.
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
        (*data)[Game::CurrencyType::Gold] = {0, "", {}};
        managers.AddComponent<Game::CurrencyManager>().currencyData.asset = data;
        gameManager = &managers.AddComponent<Game::GameManager>();
        controller = &managers.AddComponent<Game::GameplayController>();
        gameManager->gameplayController = controller;
        Engine::SceneObject& money = scene->CreateObject("InGameMoney");
        money.SetActive(false);
        counter = &money.AddComponent<Game::CurrencyController>();
        counter->currencyType = Game::CurrencyType::InGameCurrency;
        controller->mainCurrency = counter;
        Engine::SceneObject& goldObject = scene->CreateObject("Gold");
        goldObject.SetActive(false);
        gold = &goldObject.AddComponent<Game::CurrencyController>();
        gold->currencyType = Game::CurrencyType::Gold;
        managers.SetActive(true);
        money.SetActive(true);
        goldObject.SetActive(true);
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
    Game::CurrencyController* gold = nullptr;
    int32_t StoredGold() const { return prefs->GetInt("GoldCurrency", 0); }
    std::vector<Game::AudioType> sounds;
};

} // namespace Testing
