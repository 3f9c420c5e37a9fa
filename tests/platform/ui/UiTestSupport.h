// Helpers for UI tests: a scene with one canvas on the headless screen (1080 x 1920, so canvas
// units are pixels), frames that read the finger like the game loop does, and taps.
#pragma once

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "support/TestScene.h"

namespace Testing {

class UiTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        canvas = &Engine::UI::UiFactory::CreateCanvas(*scene, "Canvas");
    }

    Engine::UI::UiSystem& Ui() { return Engine::UI::UiSystem::Of(*scene); }
    Engine::SceneObject& Root() { return canvas->GetObject(); }

    // One frame as the game loop runs it: the finger's edges become this frame's phase first.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::Input::BeginFrame();
            scene->RunFrame(1.0f / 60.0f);
        }
    }
    void Down(Engine::Vec2 p) {
        Engine::Input::FeedPointer(true, p);
        Step();
    }
    void MoveTo(Engine::Vec2 p) {
        Engine::Input::FeedPointer(true, p);
        Step();
    }
    void Up(Engine::Vec2 p) {
        Engine::Input::FeedPointer(false, p);
        Step();
    }
    void Tap(Engine::Vec2 p) {
        Down(p);
        Up(p);
    }

    // A rectangle with an image centred at canvas point `centre` (canvas origin bottom-left).
    Engine::UI::Image& Box(Engine::SceneObject& parent, const std::string& name, Engine::Vec2 centre,
                           Engine::Vec2 size) {
        Engine::UI::RectTransform& r = Engine::UI::UiFactory::CreateRect(parent, name, size);
        r.SetAnchors({0, 0}, {0, 0});
        r.SetAnchoredPosition(centre);
        return r.GetObject().AddComponent<Engine::UI::Image>();
    }

    Engine::UI::Canvas* canvas = nullptr;
};

// Counts the pointer events an object receives.
struct PointerCounter {
    int down = 0, up = 0, click = 0;
    void Attach(Engine::SceneObject& o) {
        auto& events = o.AddComponent<Engine::UI::PointerEvents>();
        events.onPointerDown.Add(this, [this](const Engine::UI::PointerEventData&) { ++down; });
        events.onPointerUp.Add(this, [this](const Engine::UI::PointerEventData&) { ++up; });
        events.onClick.Add(this, [this](const Engine::UI::PointerEventData&) { ++click; });
    }
};

} // namespace Testing
