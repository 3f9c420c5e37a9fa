// Fixture for the timed rewards: the screen fixture with the real terms, a fixed local clock in
// a zone without daylight saving, the en-US culture for stored dates, a main menu whose
// per-second tick the test runs by hand, and a record of every payout at the screen's centre.
// Restart() ends the scene and starts an empty one on the same stored preferences, as a player
// closing and reopening the game.
#pragma once

#include "game/economy/CurrencyManager.h"
#include "game/retention/MainMenu.h"
#include "game/ui/UiFixture.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Resources.h"
#include "platform/services/Culture.h"
#include "support/ScopedTimeZone.h"

#include <variant>
#include <vector>

namespace Testing {

struct Payout {
    Game::CurrencyType currency;
    int32_t coins;
    int32_t amount;
    bool operator==(const Payout&) const = default;
};

class RetentionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Culture::SetCurrent(Engine::Culture::FromName("en-US"));
        Engine::DeviceClock::SetNow(Start);
        Listen();
        mainMenu = &MakePanel<Game::MainMenu>("MainMenu", false);
    }
    void TearDown() override {
        Game::CurrencyManager::CurrencyEarnedViewportPosition().Remove(this);
        UiTest::TearDown();
    }

    // The main menu's per-second tick.
    void Tick() { mainMenu->onMainMenuUpdatePerSecond.Invoke(); }
    static void Advance(double seconds) { Engine::DeviceClock::Advance(seconds); }
    static Engine::DateTime Now() { return Engine::DeviceClock::Now(); }

    // A new scene on the same stored preferences (written out and read back in their stored form).
    void Restart() {
        scene.reset();
        std::vector<Engine::MemoryPreferenceStore::Problem> problems;
        auto stored = Engine::MemoryPreferenceStore::FromJson(
            Engine::MemoryPreferenceStore::ToJson(prefs->Values()), problems);
        prefs = std::make_shared<Engine::MemoryPreferenceStore>();
        for (const auto& [key, value] : stored) {
            if (const auto* i = std::get_if<int32_t>(&value)) prefs->SetInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) prefs->SetFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) prefs->SetString(key, *s);
        }
        Engine::PreferenceStore::Install(prefs);
        scene = std::make_unique<Engine::Scene>();
        canvas = &Engine::UI::UiFactory::CreateCanvas(*scene, "Canvas");
        mainMenu = &MakePanel<Game::MainMenu>("MainMenu", false);
    }

    // 2027-01-10 08:00:00, a winter Sunday.
    static inline const Engine::DateTime Start = Engine::DateTime::FromCivil(2027, 1, 10, 8, 0, 0);

    ScopedTimeZone zone{"UTC0"};
    Game::MainMenu* mainMenu = nullptr;
    std::vector<Payout> payouts;

private:
    void Listen() {
        Game::CurrencyManager::CurrencyEarnedViewportPosition().Add(
            this, [this](Game::CurrencyType type, Engine::Vec2 at, int32_t coins, int32_t amount) {
                EXPECT_EQ(at, Engine::Vec2(0.5f, 0.5f)) << "paid at the screen's centre";
                payouts.push_back({type, coins, amount});
            });
    }
};

} // namespace Testing
