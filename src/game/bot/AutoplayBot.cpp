#include "game/bot/AutoplayBot.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/runner/Gate.h"
#include "game/runner/InputHandler.h"
#include "game/runner/Obstacle.h"
#include "game/runner/PlayerController.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace Game {

AutoplayBot::AutoplayBot(Engine::Scene& scene, Settings settings) : _scene(scene), _settings(settings) {}

PlayerController* AutoplayBot::CurrentRunner() {
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->gameplayController) return nullptr;
    LevelController* levels = manager->gameplayController->levelController.Get();
    if (!levels || !levels->playerController) return nullptr;
    return levels->playerController->GetComponent<PlayerController>();
}

Stacker* AutoplayBot::CurrentStack() {
    GameManager* manager = GameManager::Instance();
    if (manager && manager->gameplayController)
        if (Stacker* stack = manager->gameplayController->stacker.Get()) return stack;
    PlayerController* runner = CurrentRunner();
    return runner ? runner->GetObject().GetComponent<Stacker>() : nullptr;
}

void AutoplayBot::UseRunner(PlayerController* runner) {
    _runnerOverride = Engine::Ref<PlayerController>(runner);
}

// ---------------------------------------------------------------- reading the level

void AutoplayBot::Collect(PlayerController& runner) {
    _items.clear();
    auto add = [this](Kind kind, Engine::Component& owner) {
        Engine::Collider* collider = owner.GetObject().GetComponent<Engine::Collider>();
        if (!collider) collider = owner.GetObject().GetComponentInChildren<Engine::Collider>(true);
        if (collider)
            _items.push_back(
                {kind, Engine::Ref<Engine::Component>(&owner), Engine::Ref<Engine::Collider>(collider)});
    };
    const Engine::SceneObject& root = runner.GetObject();
    for (StackableItem* cup : _scene.FindComponents<StackableItem>(true))
        if (!cup->GetObject().IsChildOf(root)) add(Kind::Cup, *cup);
    for (Gate* gate : _scene.FindComponents<Gate>(true))
        add(Kind::Gate, *gate);
    for (Obstacle* obstacle : _scene.FindComponents<Obstacle>(true)) {
        switch (obstacle->obstacleType) {
        case Obstacle::ObstacleType::Hand:
            add(Kind::Hand, *obstacle);
            break;
        case Obstacle::ObstacleType::Sell:
            add(Kind::Sell, *obstacle);
            break;
        default:
            add(Kind::Hazard, *obstacle);
            break;
        }
    }
}

bool AutoplayBot::SpanInRunnerFrame(Engine::Collider& collider, const Engine::SceneObject& root,
                                    Span& out) const {
    const Engine::WorldShape& shape = collider.GetWorldShape();
    Engine::Vec3 corners[8];
    int count = 0;
    float grow = 0;
    switch (shape.kind) {
    case Engine::WorldShape::Kind::Box:
        for (int i = 0; i < 8; ++i) {
            Engine::Vec3 p = shape.center;
            for (int a = 0; a < 3; ++a)
                p += shape.axes[a] * (shape.halfExtents[a] * (((i >> a) & 1) ? 1.0f : -1.0f));
            corners[count++] = p;
        }
        break;
    case Engine::WorldShape::Kind::Sphere:
        corners[count++] = shape.center;
        grow = shape.radius;
        break;
    case Engine::WorldShape::Kind::Capsule:
        corners[count++] = shape.segmentA;
        corners[count++] = shape.segmentB;
        grow = shape.radius;
        break;
    }
    out = {1e30f, -1e30f, 1e30f, -1e30f};
    for (int i = 0; i < count; ++i) {
        Engine::Vec3 local = root.InverseTransformPoint(corners[i]);
        out.xMin = std::min(out.xMin, local.x - grow);
        out.xMax = std::max(out.xMax, local.x + grow);
        out.zMin = std::min(out.zMin, local.z - grow);
        out.zMax = std::max(out.zMax, local.z + grow);
    }
    return count > 0;
}

// ---------------------------------------------------------------- choosing where to be

float AutoplayBot::ChooseTarget(PlayerController& runner, int stackSize, float front) {
    float lo = runner.clampLimitMin, hi = runner.clampLimitMax;
    if (!(hi > lo)) return lo;
    int lanes = static_cast<int>(std::floor((hi - lo) / _settings.laneStep + 1e-4f)) + 1;
    _scores.assign(static_cast<size_t>(lanes), 0.0f);

    const Engine::SceneObject& root = runner.GetObject();
    Stacker* stack = CurrentStack();
    float perCup = static_cast<float>(std::max(1, stackSize));
    for (Item& item : _items) {
        Engine::Collider* collider = item.collider.Get();
        Engine::Component* owner = item.owner.Get();
        if (!collider || !owner || !collider->IsActiveAndEnabled() || !owner->GetObject().ActiveInHierarchy())
            continue;
        if (item.kind == Kind::Cup) {
            auto* cup = static_cast<StackableItem*>(owner);
            if (cup->GetObject().IsChildOf(root) || (stack && stack->GetStackIndex(*cup) >= 0)) continue;
        }
        Span span;
        if (!SpanInRunnerFrame(*collider, root, span)) continue;
        if (span.zMax < -1.0f || span.zMin > front + _settings.lookAhead) continue;
        // Near things matter most; what the stack is passing right now matters fully.
        float weight = 1.0f / (1.0f + std::max(0.0f, span.zMin - front) / 5.0f);
        float value = 0, reach = _settings.stackHalfWidth;
        switch (item.kind) {
        case Kind::Cup:
            value = 1.5f;
            break;
        case Kind::Gate:
            value = 1.0f * perCup;
            break;
        case Kind::Hazard:
            value = -3.0f * perCup;
            reach += _settings.hazardMargin;
            break;
        case Kind::Hand:
            value = -1.5f;
            reach += _settings.hazardMargin;
            break;
        case Kind::Sell:
            value = stackSize >= _settings.sellFromStackSize ? 0.3f * perCup : -1.0f * perCup;
            if (value < 0) reach += _settings.hazardMargin;
            break;
        }
        bool wanted = value > 0;
        for (int lane = 0; lane < lanes; ++lane) {
            float x = lo + lane * _settings.laneStep;
            float overlap = std::min(x + reach, span.xMax) - std::max(x - reach, span.xMin);
            if (overlap <= 0) continue;
            // Any touch of a hazard counts in full; something wanted is worth more the more of the
            // stack goes through it.
            float share =
                wanted ? std::min(1.0f, overlap / std::max(1e-3f, std::min(2 * reach, span.xMax - span.xMin)))
                       : 1.0f;
            _scores[lane] += value * weight * share;
        }
    }

    int best = 0;
    float bestScore = -1e30f;
    for (int lane = 0; lane < lanes; ++lane) {
        float x = lo + lane * _settings.laneStep;
        // A little loyalty to the current plan and to the middle keeps the finger calm.
        float score = _scores[lane] - 0.15f * std::fabs(x - _target) - 0.02f * std::fabs(x);
        if (score > bestScore) bestScore = score, best = lane;
    }
    return std::min(hi, lo + best * _settings.laneStep);
}

// ---------------------------------------------------------------- the finger

void AutoplayBot::BeforeFrame() {
    PlayerController* runner = _runnerOverride ? _runnerOverride.Get() : CurrentRunner();
    if (!runner || !runner->isActive || runner->IsRoadFinished()) {
        Release();
        _runner.Reset();
        return;
    }
    if (_runner.Get() != runner) {
        _runner = runner;
        _target = 0;
        Collect(*runner);
    }
    Stacker* stack = CurrentStack();
    int stackSize = stack ? static_cast<int>(stack->stacks.size()) : 0;
    float front = 1.5f;
    if (stack && !stack->stacks.empty())
        if (IStackable* farthest = stack->stacks.back().Get())
            front = std::max(front,
                             runner->GetObject().InverseTransformPoint(farthest->Transform().Position()).z);

    _target = ChooseTarget(*runner, stackSize, front);

    float dpi = InputHandler::ScreenDPI;
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) dpi = Engine::Input::ScreenDpi();
    float pixels = 0;
    if (runner->horizontalSpeed > 0.0f) {
        pixels = (_target - runner->Offset()) / runner->horizontalSpeed * dpi;
        float most = _settings.maxFingerInchesPerFrame * dpi;
        pixels = std::clamp(pixels, -most, most);
    }
    MoveFinger(pixels);
}

void AutoplayBot::MoveFinger(float pixels) {
    Engine::Vec2 screen = Engine::Input::ScreenSize();
    if (!_down) {
        // A fresh grip gives no movement in its first frame.
        _finger = Engine::Vec2(screen.x * 0.5f, screen.y * 0.3f);
        Engine::Input::FeedPointer(true, _finger);
        _down = true;
        return;
    }
    if (std::fabs(pixels) < 0.5f) return;
    float margin = screen.x * 0.05f;
    float x = _finger.x + pixels;
    if (x < margin || x > screen.x - margin) {
        // Out of room on the glass: lift, and grip again in the middle next frame.
        Release();
        return;
    }
    _finger.x = x;
    Engine::Input::FeedPointer(true, _finger);
}

void AutoplayBot::Release() {
    if (!_down) return;
    Engine::Input::FeedPointer(false, _finger);
    _down = false;
}

} // namespace Game
