// AutoplayBot: plays the runner like a person with one finger. Before each frame it looks at the
// level ahead of the runner (loose cups, gates, obstacles, found once per level with the scene's
// component queries and read in the runner's own frame), picks the sideways offset that promises
// the most, and drags the finger toward it through the same touch input a player uses
// (Engine::Input::FeedPointer). Finger travel comes from the wanted change of offset, the runner's
// horizontalSpeed (units per inch) and the screen's dpi; the finger moves at a human speed and
// lifts and grips again when it would leave the screen. Greedy: no planning beyond the look-ahead.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

#include <vector>

namespace Engine {
class Collider;
class Component;
class SceneObject;
} // namespace Engine

namespace Game {

class PlayerController;
class Stacker;

class AutoplayBot {
public:
    struct Settings {
        float lookAhead = 14;                 // units past the front of the stack
        float maxFingerInchesPerFrame = 0.1f; // a quick but human swipe
        float stackHalfWidth = 0.45f;         // sideways half width of a cup
        float hazardMargin = 0.35f;           // extra room kept from obstacles
        float laneStep = 0.25f;               // candidate offsets are this far apart
        int sellFromStackSize = 6;            // a sell counter is worth it from this many cups
    };

    explicit AutoplayBot(Engine::Scene& scene) : AutoplayBot(scene, Settings{}) {}
    AutoplayBot(Engine::Scene& scene, Settings settings);

    // Feeds this frame's finger; call before Input::BeginFrame() (GameLoop::beforeFrame).
    void BeforeFrame();
    // Lifts the finger if it is down.
    void Release();
    // Plays this runner instead of the level controller's (tests, tools).
    void UseRunner(PlayerController* runner);

    // The offset the bot steers to (valid while the runner runs).
    float TargetOffset() const { return _target; }
    bool FingerDown() const { return _down; }

    // The runner of the level being played, or null.
    static PlayerController* CurrentRunner();
    static Stacker* CurrentStack();

private:
    enum class Kind { Cup, Gate, Hazard, Hand, Sell };
    struct Item {
        Kind kind;
        Engine::Ref<Engine::Component> owner;
        Engine::Ref<Engine::Collider> collider;
    };
    struct Span {
        float xMin, xMax, zMin, zMax;
    };

    void Collect(PlayerController& runner);
    bool SpanInRunnerFrame(Engine::Collider& collider, const Engine::SceneObject& root, Span& out) const;
    float ChooseTarget(PlayerController& runner, int stackSize, float front);
    void MoveFinger(float pixels);

    Engine::Scene& _scene;
    Settings _settings;
    Engine::Ref<PlayerController> _runner;
    Engine::Ref<PlayerController> _runnerOverride;
    std::vector<Item> _items;
    std::vector<float> _scores; // per candidate, reused
    float _target = 0;
    bool _down = false;
    Engine::Vec2 _finger{0.0f};
};

} // namespace Game
