// AutoplayBot: plays the runner like a person with one finger, through the same touch input a
// player uses (Engine::Input::FeedPointer).
//
// What it knows: the level's loose cups, gates and obstacles (found once per level with the
// scene's component queries), each read in track coordinates (distance along the road, side
// offset) through the level's TrackMap, and the cups of its stack. Each cup of the stack passes
// a point of the road shortly after the runner was at a certain distance before it (the stack
// trails the runner's sideways moves, a little later the farther the cup is), so where the
// runner is at each coming distance decides what every cup meets.
//
// How it plays: before each frame it plans the runner's side offset over the coming stretch of
// road (a small dynamic programme over distance steps and side lanes: cups and gates add what they
// are worth, each gate by what it adds to each cup of the stack; obstacles take away what the cups
// they would reach are worth; moving costs a little) and drags the finger toward the plan's offset
// a step ahead. Finger travel comes from the wanted change of offset, the runner's horizontal
// speed (units per inch) and the screen's dpi; the finger moves at a human speed and lifts and
// grips again when it would leave the screen.
//
// Skill: 1 plays that best line; 0 never touches the screen; in between it makes a person's
// mistakes, more of them the lower the skill: it reacts late, sees less of the road ahead, misjudges
// where things are and what they are worth, overshoots when it swipes, and now and then looks
// away. Its mistakes come from its own random source, seeded by `seed`: the same seed and skill
// play the same run.
#pragma once

#include "game/levels/TrackMap.h"
#include "game/runner/Gate.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace Engine {
class Collider;
class Component;
class SceneObject;
} // namespace Engine

namespace Game {

class PlayerController;
class StackableItem;
class Stacker;

class AutoplayBot {
public:
    struct Settings {
        float skill = 1;                      // 0: hands off, 1: the best line
        uint64_t seed = 1;                    // of the bot's own mistakes
        float maxFingerInchesPerFrame = 0.1f; // a quick but human swipe
        float lookAhead = 16;                 // units of road planned beyond the front of the stack
        float laneStep = 0.25f;               // planned side offsets are this far apart
        float planStep = 0.25f;               // units of runner travel per planning step
        float cupHalfWidth = 0.35f;           // sideways half width of a cup
        float hazardMargin = 0.25f;           // extra room kept from obstacles
    };

    explicit AutoplayBot(Engine::Scene& scene) : AutoplayBot(scene, Settings{}) {}
    AutoplayBot(Engine::Scene& scene, Settings settings);
    ~AutoplayBot();

    // Feeds this frame's finger; call before Input::BeginFrame() (GameLoop::beforeFrame).
    void BeforeFrame();
    // Lifts the finger if it is down.
    void Release();
    // Plays this runner instead of the level controller's (tests, tools).
    void UseRunner(PlayerController* runner);

    // The offset the bot steers to (valid while the runner runs).
    float TargetOffset() const { return _target; }
    bool FingerDown() const { return _down; }
    const Settings& GetSettings() const { return _settings; }

    // The runner of the level being played, or null.
    static PlayerController* CurrentRunner();
    static Stacker* CurrentStack();

private:
    enum class Kind { Cup, Gate, Destroyer, Cutter, Hand, Sell };
    struct Item {
        Kind kind = Kind::Cup;
        Gate::GateType gate = Gate::GateType::Lemon;
        Engine::Ref<Engine::Component> owner;
        Engine::Ref<Engine::Collider> collider;
        // Track coordinates of the collider's centre and its half extents along and across.
        double at = 0;
        float side = 0, halfWidth = 0, halfLength = 0;
        Engine::Vec3 locatedFrom{1e30f}; // the world position they were read at
        int32_t worth = 5;               // a loose cup's money, read once a frame for every cup of the stack
        // This player's misjudgement of the item (0 and 1 at full skill).
        float sideError = 0, valueFactor = 1;
    };
    // One cup of the stack as the plan sees it (or the runner's own collector when it has none).
    struct Sweeper {
        float ahead = 0; // along the runner's heading
        float lag = 0;   // runner travel by which it follows a sideways move late
        int32_t value = 0;
        StackableItem* cup = nullptr;
    };
    struct Lean {
        float along = 0, side = 0;
    };
    // The part of a lean table look-up that depends only on the distance ahead (one per cup).
    struct LeanColumn {
        int c0 = 0;
        float tc = 0, extra = 0;
        float ahead = 0;
    };
    static constexpr double LeanStep = 0.5;
    static constexpr float LeanAheadStep = 1.0f;
    static constexpr int LeanColumns = 41;

    void Collect(PlayerController& runner);
    bool Measure(Item& item, double hintFrom, double hintTo);
    void ReadStack(PlayerController& runner);
    void BuildLeanTable();
    LeanColumn LeanColumnAt(float ahead) const;
    Lean LeanAt(double runnerAt, const LeanColumn& column) const;
    float Plan(PlayerController& runner, double runnerAt);
    // What one cup of the stack (order 0 = the farthest ahead, which meets things first) gets
    // from the item over its pass; `beyond` is the worth of the cups farther ahead.
    float ItemValue(const Item& item, const Sweeper& cup, int order, float beyond) const;
    float HumanTarget(float planned);
    void MoveFinger(float pixels);
    float Random01();

    Engine::Scene& _scene;
    Settings _settings;
    std::mt19937_64 _random;
    Engine::Ref<PlayerController> _runner;
    Engine::Ref<PlayerController> _runnerOverride;
    std::unique_ptr<TrackMap> _track;
    std::vector<double> _roadStarts; // track distance at the start of each of the runner's paths
    double _finishLine = 0;          // track distance of the finish's start line
    bool _finerGlassAhead = false;   // a finer-glass gate lies ahead on the road
    std::vector<Item> _items;
    std::vector<Sweeper> _sweepers;
    std::vector<Lean> _lean; // per runner distance (LeanStep) and distance ahead (LeanAheadStep)
    int _leanRows = 0;
    std::vector<float> _reward, _value; // per planning step and lane (values padded), reused
    std::vector<int> _next;
    // Per frame, reused: the stack front first with each cup's lean column; the best next value
    // and move per lane of one step, and what a move of each number of lanes costs.
    std::vector<const Sweeper*> _order;
    std::vector<LeanColumn> _orderColumns;
    std::vector<float> _laneGain; // what one cup gets per lane from the item at hand
    std::vector<float> _best, _shiftCost;
    std::vector<int> _bestMove;
    // Skill below 1: the plans not acted on yet, a swipe's overshoot, a moment of looking away.
    std::deque<float> _pending;
    float _overshoot = 0, _lastPlanned = 0;
    int _lapseFrames = 0;
    float _target = 0;
    bool _down = false;
    Engine::Vec2 _finger{0.0f};
};

} // namespace Game
