// Fixture for tests of the game's screens: the game fixture's fakes, a canvas over the headless
// 1080 x 1920 screen, helpers that build panels and buttons the way content does (inactive
// while assembled, then switched on), and frames that read the finger like the game loop.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTest.h"

#include <string>

namespace Testing {

class UiTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Input::Reset();
        canvas = &Engine::UI::UiFactory::CreateCanvas(*scene, "Canvas");
    }

    Engine::SceneObject& CanvasObject() { return canvas->GetObject(); }

    // An object with a rectangle under `parent` (the canvas by default), inactive until Activate.
    Engine::SceneObject& MakeRect(const std::string& name, Engine::Vec2 size = {300, 160},
                                  Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& o = scene->CreateObject(name, parent ? parent : &CanvasObject());
        o.SetActive(false);
        o.AddComponent<Engine::UI::RectTransform>().SetSizeDelta(size);
        return o;
    }

    // A full-screen panel of type P with its canvas group; active when `active`.
    template <class P>
    P& MakePanel(const std::string& name, bool active = true, Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& o = MakeRect(name, {1080, 1920}, parent);
        o.AddComponent<Engine::UI::CanvasGroup>();
        P& panel = o.AddComponent<P>();
        if (active) o.SetActive(true);
        return panel;
    }

    // A button with an image (the hit area) and an optional label child.
    Engine::UI::Button& MakeButton(const std::string& name, Engine::SceneObject* parent = nullptr,
                                   Engine::Vec2 size = {400, 160}, Engine::Vec2 position = {0, 0}) {
        Engine::SceneObject& o = MakeRect(name, size, parent);
        o.GetComponent<Engine::UI::RectTransform>()->SetAnchoredPosition(position);
        o.AddComponent<Engine::UI::Image>();
        auto& button = o.AddComponent<Engine::UI::Button>();
        o.SetActive(true);
        return button;
    }

    Engine::UI::Text& MakeText(const std::string& name, Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& o = MakeRect(name, {300, 80}, parent);
        auto& text = o.AddComponent<Engine::UI::Text>();
        o.SetActive(true);
        return text;
    }

    // Frames as the game loop runs them: the finger's edges first, then the scene.
    void Step(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Engine::Input::BeginFrame();
            scene->RunFrame(dt);
        }
    }
    void Press(Engine::Vec2 screen) {
        Engine::Input::FeedPointer(true, screen);
        Step();
    }
    void Release(Engine::Vec2 screen) {
        Engine::Input::FeedPointer(false, screen);
        Step();
    }
    void Tap(Engine::Vec2 screen) {
        Press(screen);
        Release(screen);
    }
    // Where a rectangle's centre shows on screen.
    static Engine::Vec2 ScreenCenter(const Engine::UI::RectTransform& rect) {
        auto c = rect.WorldCorners();
        Engine::Vec3 mid = (c[0] + c[2]) * 0.5f;
        return Engine::UI::Points::UiWorldToScreen(mid, nullptr);
    }
    void Tap(const Engine::UI::Button& button) {
        Tap(ScreenCenter(*button.GetObject().GetComponent<Engine::UI::RectTransform>()));
    }

    Engine::UI::Canvas* canvas = nullptr;
};

} // namespace Testing
