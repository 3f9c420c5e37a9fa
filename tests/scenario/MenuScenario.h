// Fixture for scenario tests on the real content, headless, with a finger that does what a
// player does: the game scene ("Scenes/Main") in a game loop, taps on interface objects by path,
// and the autoplay bot steering while a level is played.
#pragma once

#include "game/bot/AutoplayBot.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTest.h"

#include <functional>
#include <optional>
#include <string>

namespace Testing {

class MenuScenarioTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Input::Reset();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
        Game::DebugOptions::Create();
        loop.emplace(*scene);
        bot.emplace(*scene);
        loop->beforeFrame = [this](int64_t) { Feed(); };
    }
    void TearDown() override {
        bot.reset();
        loop.reset();
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }

    Game::GameState State() const { return Game::GameManager::Instance()->CurrentGameState(); }
    template <class T>
    T& Get(const std::string& path) {
        Engine::SceneObject* o = scene->Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // The finger: the bot while a level is played, otherwise the taps asked for.
    void Feed() {
        if (State() == Game::GameState::Gameplay && !tapAt) {
            bot->BeforeFrame();
            return;
        }
        if (bot->FingerDown()) bot->Release();
        if (tapAt) {
            Engine::Input::FeedPointer(!tapDown, *tapAt);
            if (tapDown) tapAt.reset();
            tapDown = !tapDown;
        }
    }
    // Taps the middle of an interface object's rectangle ("UI/Canvas/" + path) over the next frames.
    void Tap(const std::string& path) {
        auto& rect = Get<Engine::UI::RectTransform>("UI/Canvas/" + path);
        auto c = rect.WorldCorners();
        tapAt = Engine::UI::Points::UiWorldToScreen((c[0] + c[2]) * 0.5f, nullptr);
        tapDown = false;
        Run(3);
    }
    void Run(int frames) { Engine::RunHeadless(*loop, frames); }
    // Frames until `done`; false when `limit` seconds pass first.
    bool RunUntil(const std::function<bool()>& done, float limit) {
        int frames = 0;
        Engine::RunHeadless(*loop, static_cast<int>(limit * 60), [&] {
            ++frames;
            return !done();
        });
        elapsed = frames / 60.0f;
        return done();
    }
    // Whether an interface object ("UI/Canvas/" + path) is active in the hierarchy.
    bool Shown(const std::string& path) {
        auto* o = scene->Find("UI/Canvas/" + path);
        return o && o->ActiveInHierarchy();
    }
    bool InMenu() { return State() == Game::GameState::Menu && Shown("MenuPanel"); }
    Game::PlayerController* Runner() const { return Game::AutoplayBot::CurrentRunner(); }

    std::optional<Engine::GameLoop> loop;
    std::optional<Game::AutoplayBot> bot;
    std::optional<Engine::Vec2> tapAt;
    bool tapDown = false;
    float elapsed = 0; // seconds the last RunUntil ran
};

} // namespace Testing
