#include "game/bot/AutoplayBot.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/runner/Finish.h"
#include "game/runner/InputHandler.h"
#include "game/runner/Obstacle.h"
#include "game/runner/PlayerController.h"
#include "game/runner/Preview.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Game {

namespace {

// What a cup is still likely to gain before the finish (gates, a finish hand's bonus): a cup
// lost or sold loses this too.
constexpr float FutureGain = 8.0f;
// Gains of a gate for a cup when no stack is known (a plain cup).
constexpr float PlainGateGain = 3.0f;
// How many planning steps ahead of the runner the finger aims (the runner eases sideways).
constexpr int AimSteps = 2;
// Sideways travel the plan allows per unit of running.
constexpr float MaxShiftPerUnit = 2.0f;
// A plan that moves costs this much per unit of side travel.
constexpr float MoveCost = 0.05f;

// True when every value is +0 (not -0).
bool AllPositiveZero(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (values[i] != 0.0f || std::signbit(values[i])) return false;
    return true;
}

Preview* ShownLook(StackableItem& cup) {
    Preview* shown = nullptr;
    for (auto& look : cup.cupPreviews)
        if (look && look->GetObject().ActiveSelf()) shown = look.Get();
    return shown;
}

// What a gate of this type adds to one look.
float LookGain(const Preview& look, Gate::GateType type) {
    switch (type) {
    case Gate::GateType::Lemon:
        return static_cast<float>(look.DressingGain(Preview::Dressing::Lemon));
    case Gate::GateType::Straw:
        return static_cast<float>(look.DressingGain(Preview::Dressing::Straw));
    case Gate::GateType::Umbrella:
        return static_cast<float>(look.DressingGain(Preview::Dressing::Umbrella));
    case Gate::GateType::Ice:
        return static_cast<float>(look.DressingGain(Preview::Dressing::Ice));
    case Gate::GateType::Liquid:
        return static_cast<float>(look.LiquidGain());
    case Gate::GateType::ChangeCup:
        return 0;
    }
    return 0;
}

// What a gate adds to the cup as it will be cashed in: the shown look's gain, and, while a finer
// glass gate lies ahead, part of what the next look gains (a gate dresses every look, and a glass
// gate later shows the next one).
float GateGain(StackableItem& cup, Gate::GateType type, bool finerGlassAhead) {
    Preview* look = ShownLook(cup);
    if (!look) return 0;
    auto it = std::find_if(cup.cupPreviews.begin(), cup.cupPreviews.end(),
                           [look](auto& p) { return p.Get() == look; });
    Preview* next =
        it != cup.cupPreviews.end() && it + 1 != cup.cupPreviews.end() ? (it + 1)->Get() : nullptr;
    if (type == Gate::GateType::ChangeCup)
        return next ? static_cast<float>(std::max(0, next->currentMoney - look->currentMoney)) : 0.0f;
    float gain = LookGain(*look, type);
    if (next && finerGlassAhead) gain += 0.6f * LookGain(*next, type);
    return gain;
}

} // namespace

AutoplayBot::AutoplayBot(Engine::Scene& scene, Settings settings)
    : _scene(scene), _settings(settings), _random(settings.seed * 0x9E3779B97F4A7C15ull + 17) {
    _settings.skill = std::clamp(_settings.skill, 0.0f, 1.0f);
}

AutoplayBot::~AutoplayBot() = default;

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

float AutoplayBot::Random01() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(_random);
}

// ---------------------------------------------------------------- reading the level

void AutoplayBot::Collect(PlayerController& runner) {
    std::vector<Engine::SplinePath*> roads;
    _roadStarts.clear();
    double start = 0;
    for (auto& path : runner.splineList) {
        _roadStarts.push_back(start);
        if (path) {
            roads.push_back(path.Get());
            start += path->Length();
        }
    }
    _track = std::make_unique<TrackMap>(std::move(roads));
    BuildLeanTable();

    _items.clear();
    const float clumsiness = 1.0f - _settings.skill;
    auto add = [&](Kind kind, Engine::Component& owner) {
        Engine::Collider* collider = owner.GetObject().GetComponent<Engine::Collider>();
        if (!collider) collider = owner.GetObject().GetComponentInChildren<Engine::Collider>(true);
        if (!collider) return;
        Item item;
        item.kind = kind;
        item.owner = Engine::Ref<Engine::Component>(&owner);
        item.collider = Engine::Ref<Engine::Collider>(collider);
        if (kind == Kind::Gate) item.gate = static_cast<Gate&>(owner).gateType;
        item.sideError = std::normal_distribution<float>(0.0f, 0.5f * clumsiness)(_random);
        item.valueFactor = 1.0f + (Random01() - 0.5f) * 1.2f * clumsiness;
        if (Measure(item, 0.0, _track->Length())) _items.push_back(item);
    };
    // From the moment the front of the stack reaches the finish's start line the runner glides to
    // the centre line and steering ends.
    _finishLine = _track->Length();
    for (Finish* finish : _scene.FindComponents<Finish>(true))
        if (finish->finishObjectType == Finish::FinishObjectType::FinishStart) {
            Item line;
            line.collider =
                Engine::Ref<Engine::Collider>(finish->GetObject().GetComponent<Engine::Collider>());
            if (Measure(line, _roadStarts.empty() ? 0.0 : _roadStarts.back(), _track->Length()))
                _finishLine = std::min(_finishLine, line.at - line.halfLength);
        }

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
        case Obstacle::ObstacleType::Cutter:
            add(Kind::Cutter, *obstacle);
            break;
        default:
            add(Kind::Destroyer, *obstacle);
            break;
        }
    }
}

// Reads the item's collider in track coordinates; only items that moved are read again.
bool AutoplayBot::Measure(Item& item, double hintFrom, double hintTo) {
    Engine::Collider* collider = item.collider.Get();
    if (!collider || !_track) return false;
    const Engine::WorldShape& shape = collider->GetWorldShape();
    Engine::Vec3 centre = shape.kind == Engine::WorldShape::Kind::Capsule
                              ? (shape.segmentA + shape.segmentB) * 0.5f
                              : shape.center;
    if (glm::length(centre - item.locatedFrom) < 1e-3f) return true;
    double at = 0;
    float side = 0;
    if (!_track->Locate(centre, hintFrom, hintTo, at, side)) return false;
    // Half extents across and along the road at that point, from the shape's axes.
    TrackMap::Place place;
    if (!_track->At(at, place)) return false;
    Engine::Vec3 forward = place.sample.direction;
    forward.y = 0;
    forward = glm::dot(forward, forward) > 1e-8f ? glm::normalize(forward) : Engine::Forward;
    Engine::Vec3 right = glm::cross(Engine::Up, forward);
    float across = 0, along = 0;
    switch (shape.kind) {
    case Engine::WorldShape::Kind::Box:
        for (int a = 0; a < 3; ++a) {
            across += std::fabs(glm::dot(shape.axes[a], right)) * shape.halfExtents[a];
            along += std::fabs(glm::dot(shape.axes[a], forward)) * shape.halfExtents[a];
        }
        break;
    case Engine::WorldShape::Kind::Sphere:
        across = along = shape.radius;
        break;
    case Engine::WorldShape::Kind::Capsule: {
        Engine::Vec3 half = (shape.segmentB - shape.segmentA) * 0.5f;
        across = std::fabs(glm::dot(half, right)) + shape.radius;
        along = std::fabs(glm::dot(half, forward)) + shape.radius;
        break;
    }
    }
    item.at = at;
    item.side = side;
    item.halfWidth = across;
    item.halfLength = along;
    item.locatedFrom = centre;
    return true;
}

// The stack's cups as the plan needs them: how far ahead of the runner each stands along the
// runner's heading (the stack points along it), and how much later than the runner it follows a
// sideways move (each cup eases toward the one behind it at 15 per second), in runner travel.
void AutoplayBot::ReadStack(PlayerController& runner) {
    _sweepers.clear();
    Stacker* stack = CurrentStack();
    const float speed = std::max(runner.CurrentSpeed(), 1.0f);
    const Engine::SceneObject& root = runner.GetObject();
    const Engine::Vec3 origin = root.Position();
    Engine::Vec3 heading = root.Forward();
    heading.y = 0;
    heading = glm::dot(heading, heading) > 1e-8f ? glm::normalize(heading) : Engine::Forward;
    auto aheadOf = [&](Engine::Vec3 p) { return std::max(0.0f, glm::dot(p - origin, heading)); };
    if (stack) {
        int index = 0;
        for (const StackableRef& ref : stack->stacks) {
            IStackable* stacked = ref.Get();
            if (!stacked) continue;
            Sweeper s;
            s.ahead = aheadOf(stacked->Transform().Position());
            s.lag = speed * static_cast<float>(index) / 15.0f;
            s.value = stacked->OnGetMoney();
            s.cup = dynamic_cast<StackableItem*>(&stacked->AsComponent());
            _sweepers.push_back(s);
            ++index;
        }
        // The runner collects its first cup with its own collider.
        if (_sweepers.empty() && stack->playerStackableCollider)
            _sweepers.push_back(
                {aheadOf(stack->playerStackableCollider->GetWorldShape().center), 0.0f, 0, nullptr});
    }
    if (_sweepers.empty()) _sweepers.push_back({1.5f, 0.0f, 5, nullptr});
}

// For a runner at each distance along the road, where a point `a` units ahead along its heading
// meets the road: how far along (from the runner) and how far to the side. On a turn a long stack
// swings to the outside.
void AutoplayBot::BuildLeanTable() {
    _leanRows = static_cast<int>(_track->Length() / LeanStep) + 1;
    _lean.assign(static_cast<size_t>(_leanRows * LeanColumns), {0.0f, 0.0f});
    TrackMap::Place place;
    for (int r = 0; r < _leanRows; ++r) {
        double s = r * LeanStep;
        if (!_track->At(std::min(s, _track->Length()), place)) continue;
        Engine::Vec3 heading = place.sample.direction;
        heading.y = 0;
        heading = glm::dot(heading, heading) > 1e-8f ? glm::normalize(heading) : Engine::Forward;
        for (int c = 0; c < LeanColumns; ++c) {
            float a = static_cast<float>(c) * LeanAheadStep;
            double at = s;
            float side = 0;
            _track->Locate(place.sample.position + heading * a, s, s + a + 1.0, at, side);
            _lean[static_cast<size_t>(r * LeanColumns + c)] = {static_cast<float>(at - s), side};
        }
    }
}

AutoplayBot::LeanColumn AutoplayBot::LeanColumnAt(float ahead) const {
    LeanColumn column;
    column.ahead = ahead;
    float fc = std::clamp(ahead / LeanAheadStep, 0.0f, static_cast<float>(LeanColumns - 1));
    column.c0 = std::min(static_cast<int>(fc), LeanColumns - 2);
    column.tc = fc - static_cast<float>(column.c0);
    // Beyond the table's reach the stack runs on straight along the heading.
    column.extra = std::max(0.0f, ahead - static_cast<float>(LeanColumns - 1) * LeanAheadStep);
    return column;
}

inline AutoplayBot::Lean AutoplayBot::LeanAt(double runnerAt, const LeanColumn& column) const {
    if (_lean.empty()) return {column.ahead, 0.0f};
    double fr = std::clamp(runnerAt / LeanStep, 0.0, static_cast<double>(_leanRows - 1));
    int r0 = std::min(static_cast<int>(fr), _leanRows - 2 < 0 ? 0 : _leanRows - 2);
    float tr = static_cast<float>(fr - r0);
    int r1 = std::min(r0 + 1, _leanRows - 1);
    const float tc = column.tc;
    auto mix = [&](int r) {
        const Lean* row = &_lean[static_cast<size_t>(r * LeanColumns + column.c0)];
        Lean a = row[0], b = row[1];
        return Lean{a.along + (b.along - a.along) * tc, a.side + (b.side - a.side) * tc};
    };
    Lean a = mix(r0), b = mix(r1);
    return {a.along + (b.along - a.along) * tr + column.extra, a.side + (b.side - a.side) * tr};
}

// ---------------------------------------------------------------- choosing where to be

// What one cup of the stack (order 0 = the farthest, which meets things first) gets from the
// item, for the whole of its pass.
float AutoplayBot::ItemValue(const Item& item, const Sweeper& cup, int order, float beyond) const {
    float lost = static_cast<float>(cup.value) + FutureGain;
    // Things that happen once (a loose cup joins, a hand grabs) happen to the first cup that
    // meets them: mostly the front one.
    float first = order == 0 ? 0.6f : 0.4f / static_cast<float>(1 << std::min(order, 12));
    float value = 0;
    switch (item.kind) {
    case Kind::Cup:
        value = (static_cast<float>(item.worth) + FutureGain) * first;
        break;
    case Kind::Gate:
        value = cup.cup ? GateGain(*cup.cup, item.gate, _finerGlassAhead) : PlainGateGain;
        break;
    case Kind::Destroyer:
        value = -lost;
        break;
    case Kind::Cutter:
        // The stack is cut at the cup: it and every cup beyond it jump off (they land ahead and
        // are sometimes picked up again).
        value = -0.8f * (lost + beyond);
        break;
    case Kind::Hand:
        value = -lost * first;
        break;
    case Kind::Sell:
        // Paid now, but it misses what it would have gained.
        value = -FutureGain;
        break;
    }
    return value * item.valueFactor;
}

float AutoplayBot::Plan(PlayerController& runner, double runnerAt) {
    const float lo = runner.clampLimitMin, hi = runner.clampLimitMax;
    if (!(hi > lo)) return lo;
    const float step = _settings.planStep;
    const int lanes = static_cast<int>(std::floor((hi - lo) / _settings.laneStep + 1e-4f)) + 1;
    double front = 0;
    for (const Sweeper& s : _sweepers)
        front = std::max(front, static_cast<double>(s.ahead + s.lag));
    // A less skilled player sees less of the road ahead.
    const float sight = _settings.lookAhead * (0.4f + 0.6f * _settings.skill);
    const double horizon = std::min(60.0, front + sight);
    const int steps = static_cast<int>(std::ceil(horizon / step)) + 1;
    _reward.assign(static_cast<size_t>(steps * lanes), 0.0f);

    _finerGlassAhead = false;
    for (const Item& item : _items)
        if (item.kind == Kind::Gate && item.gate == Gate::GateType::ChangeCup && item.at > runnerAt &&
            item.collider && item.collider->IsActiveAndEnabled())
            _finerGlassAhead = true;

    // The stack meets things front first.
    _order.clear();
    for (const Sweeper& s : _sweepers)
        _order.push_back(&s);
    std::sort(_order.begin(), _order.end(), [](auto* a, auto* b) { return a->ahead > b->ahead; });
    _orderColumns.clear();
    for (const Sweeper* s : _order)
        _orderColumns.push_back(LeanColumnAt(s->ahead));
    _laneGain.resize(static_cast<size_t>(lanes));

    for (Item& item : _items) {
        Engine::Collider* collider = item.collider.Get();
        Engine::Component* owner = item.owner.Get();
        if (!collider || !owner || !collider->IsActiveAndEnabled() || !owner->GetObject().ActiveInHierarchy())
            continue;
        if (item.kind == Kind::Cup) {
            auto* cup = static_cast<StackableItem*>(owner);
            if (cup->GetObject().IsChildOf(runner.GetObject())) continue;
            item.worth = cup->OnGetMoney();
        }
        if (!Measure(item, item.at - 10.0, item.at + 10.0)) continue;
        double ahead = item.at - runnerAt;
        if (ahead + item.halfLength < -4.0 || ahead - item.halfLength > horizon + front) continue;
        const bool harmful = item.kind == Kind::Destroyer || item.kind == Kind::Cutter ||
                             item.kind == Kind::Hand || item.kind == Kind::Sell;
        const float reach =
            item.halfWidth + _settings.cupHalfWidth + (harmful ? _settings.hazardMargin : 0.0f);
        const float seenSide = item.side + item.sideError;
        float beyond = 0; // worth of the cups farther ahead than the one at hand
        for (size_t o = 0; o < _order.size(); ++o) {
            const Sweeper& cup = *_order[o];
            const LeanColumn& column = _orderColumns[o];
            const float farther = beyond;
            beyond += static_cast<float>(cup.value) + FutureGain;
            // Where the runner is when this cup reaches the item (the cup's reach along the road
            // depends on the turn there), and how far the cup then stands to the runner's side.
            double when = item.at - cup.ahead;
            for (int pass = 0; pass < 2; ++pass)
                when += item.at - (when + LeanAt(when, column).along);
            const Lean lean = LeanAt(when, column);
            // Runner distances (from now) whose side offset this cup carries past the item.
            double middle = when - runnerAt - cup.lag;
            double r0 = middle - item.halfLength - _settings.cupHalfWidth;
            double r1 = middle + item.halfLength + _settings.cupHalfWidth;
            if (r1 < 0.0 || r0 > horizon) continue;
            int k0 = std::max(0, static_cast<int>(std::ceil(r0 / step)));
            int k1 = std::min(steps - 1, static_cast<int>(std::floor(r1 / step)));
            if (k1 < k0)
                k0 = k1 = std::clamp(static_cast<int>(std::lround((r0 + r1) * 0.5 / step)), 0, steps - 1);
            // The runner moves between steps: harm is kept away from the steps around the pass too.
            if (harmful) k0 = std::max(0, k0 - 2), k1 = std::min(steps - 1, k1 + 2);
            float value = ItemValue(item, cup, static_cast<int>(o), farther);
            if (value == 0.0f) continue;
            // Harm comes from a touch at any step of the pass; what is worth having is had once
            // over the whole pass.
            float perStep = harmful ? value : value / static_cast<float>(k1 - k0 + 1);
            // Lanes where the cup's centre is within reach of the item's centre.
            float centre = seenSide - lean.side;
            int l0 = std::max(0, static_cast<int>(std::ceil((centre - reach - lo) / _settings.laneStep)));
            int l1 =
                std::min(lanes - 1, static_cast<int>(std::floor((centre + reach - lo) / _settings.laneStep)));
            if (l1 < l0) continue;
            float* gain = _laneGain.data();
            for (int l = l0; l <= l1; ++l) {
                // What is worth having is safest taken through its middle.
                float off = (lo + static_cast<float>(l) * _settings.laneStep - centre) / reach;
                gain[l] = harmful ? perStep : perStep * (1.0f - 0.4f * off * off);
            }
            for (int k = k0; k <= k1; ++k) {
                float* row = &_reward[static_cast<size_t>(k * lanes)];
                for (int l = l0; l <= l1; ++l)
                    row[l] += gain[l];
            }
        }
    }

    // Once the front of the stack is over the finish's start line the runner is on the centre line.
    const int centre = std::clamp(static_cast<int>(std::lround(-lo / _settings.laneStep)), 0, lanes - 1);
    for (int k = 0; k < steps; ++k) {
        if (runnerAt + k * step + front < _finishLine) continue;
        float* row = &_reward[static_cast<size_t>(k * lanes)];
        for (int l = 0; l < centre; ++l)
            row[l] -= 1000.0f;
        for (int l = centre + 1; l < lanes; ++l)
            row[l] -= 1000.0f;
    }

    // Best total from each step and lane to the horizon, moving at most MaxShiftPerUnit.
    const int reachLanes = std::max(1, static_cast<int>(MaxShiftPerUnit * step / _settings.laneStep));
    // Each lane weighs the shifts from the farthest left to the farthest right in turn, all lanes
    // one shift at a time. Value rows are padded with -inf on both sides (a lane count rounded up
    // to 4, and the reach): a lane beyond the road is never better, so the loop needs no bounds.
    const int width = (lanes + 3) / 4 * 4;
    const int stride = width + 2 * reachLanes;
    constexpr float Never = -std::numeric_limits<float>::infinity();
    _value.resize(static_cast<size_t>(steps * stride));
    _next.resize(static_cast<size_t>(steps * lanes));
    auto valueRow = [&](int k) {
        float* row = &_value[static_cast<size_t>(k * stride)];
        std::fill(row, row + reachLanes, Never);
        std::fill(row + reachLanes + lanes, row + stride, Never);
        return row + reachLanes;
    };
    std::copy_n(&_reward[static_cast<size_t>((steps - 1) * lanes)], lanes, valueRow(steps - 1));
    // Per lane, the best value so far and its move, as one number: the shift's length times
    // moveSpan plus the shift counted from the farthest left (so a longer move is a larger number).
    constexpr float Unset = -1e30f;
    const int moveSpan = static_cast<int>(std::bit_ceil(static_cast<unsigned>(2 * reachLanes + 1)));
    _best.resize(static_cast<size_t>(width));
    _bestMove.resize(static_cast<size_t>(width));
    _shiftCost.resize(static_cast<size_t>(reachLanes + 1));
    for (int shift = 0; shift <= reachLanes; ++shift)
        _shiftCost[static_cast<size_t>(shift)] = MoveCost * static_cast<float>(shift) * _settings.laneStep;
    const float* shiftCost = _shiftCost.data();
    // Past the last reward everything is worth +0 and staying in lane is best (any move costs
    // more than the tie tolerance): those steps need no search.
    const bool movesCost = MoveCost * 1.0f * _settings.laneStep > 1e-5f;
    bool followingZero =
        movesCost && AllPositiveZero(&_reward[static_cast<size_t>((steps - 1) * lanes)], lanes);
    const float* following = valueRow(steps - 1);
    for (int k = steps - 2; k >= 0; --k) {
        float* value = valueRow(k);
        const float* reward = &_reward[static_cast<size_t>(k * lanes)];
        int* next = &_next[static_cast<size_t>(k * lanes)];
        if (followingZero && AllPositiveZero(reward, lanes)) {
            for (int l = 0; l < lanes; ++l) {
                value[l] = 0.0f;
                next[l] = l;
            }
            following = value;
            continue;
        }
        followingZero = false;
        // The farthest left shift first: nothing to tie with yet (unset is staying in lane).
        float* best = _best.data();
        int* bestMove = _bestMove.data();
        {
            const float cost = shiftCost[reachLanes];
            const int move = reachLanes * moveSpan, stay = reachLanes;
            const float* from = following - reachLanes;
            for (int l = 0; l < width; ++l) {
                const float v = from[l] - cost;
                const int take = -static_cast<int>(v > Unset + 1e-6f);
                best[l] = take ? v : Unset;
                bestMove[l] = (move & take) | (stay & ~take);
            }
        }
        for (int d = -reachLanes + 1; d <= reachLanes; ++d) {
            const int shift = std::abs(d);
            const float cost = shiftCost[shift];
            const int move = shift * moveSpan + d + reachLanes;
            const int shorter = (shift + 1) * moveSpan - 1; // a move beyond this is longer than `shift`
            const float* from = following + d;
            for (int l = 0; l < width; ++l) {
                const float v = from[l] - cost, b = best[l];
                const int had = bestMove[l];
                // All-ones masks rather than bools keep the loop free of branches.
                const int take =
                    -static_cast<int>(v > b + 1e-6f) |
                    (-static_cast<int>(std::fabs(v - b) <= 1e-6f) & -static_cast<int>(had > shorter));
                best[l] = take ? v : b;
                bestMove[l] = (had & ~take) | (move & take);
            }
        }
        for (int l = 0; l < lanes; ++l) {
            value[l] = reward[l] + best[l];
            next[l] = l + (bestMove[l] & (moveSpan - 1)) - reachLanes;
        }
        following = value;
    }
    int lane = std::clamp(static_cast<int>(std::lround((runner.CurrentOffset() - lo) / _settings.laneStep)),
                          0, lanes - 1);
    for (int k = 0; k < std::min(AimSteps, steps - 1); ++k)
        lane = _next[static_cast<size_t>(k * lanes + lane)];
    return std::min(hi, lo + static_cast<float>(lane) * _settings.laneStep);
}

// A person's version of the plan: acted on late, now and then not at all for a moment, and
// swiped past the mark.
float AutoplayBot::HumanTarget(float planned) {
    const float clumsiness = 1.0f - _settings.skill;
    if (clumsiness <= 0.0f) return planned;
    _pending.push_back(planned);
    const size_t delay = static_cast<size_t>(std::lround(clumsiness * 24.0f)) + 1;
    while (_pending.size() > delay)
        _pending.pop_front();
    float seen = _pending.front();

    if (_lapseFrames > 0) {
        --_lapseFrames;
        return _target;
    }
    if (Random01() < clumsiness * 0.5f / 60.0f) {
        _lapseFrames = static_cast<int>(20 + Random01() * 40);
        return _target;
    }
    float change = seen - _lastPlanned;
    if (std::fabs(change) > 0.5f) _overshoot = change * Random01() * 0.8f * clumsiness;
    _lastPlanned = seen;
    _overshoot *= 0.93f;
    return seen + _overshoot;
}

// ---------------------------------------------------------------- the finger

void AutoplayBot::BeforeFrame() {
    PlayerController* runner = _runnerOverride ? _runnerOverride.Get() : CurrentRunner();
    if (!runner || !runner->isActive || runner->IsRoadFinished() || _settings.skill <= 0.0f) {
        Release();
        _runner.Reset();
        return;
    }
    if (_runner.Get() != runner) {
        _runner = runner;
        _target = _lastPlanned = _overshoot = 0;
        _pending.clear();
        _lapseFrames = 0;
        Collect(*runner);
    }
    int road = std::clamp(runner->SplineIndex(), 0, static_cast<int>(_roadStarts.size()) - 1);
    double runnerAt = _roadStarts.empty() ? 0.0
                                          : _roadStarts[static_cast<size_t>(road)] +
                                                runner->Percent() * runner->SplineLength();
    ReadStack(*runner);
    _target = std::clamp(HumanTarget(Plan(*runner, runnerAt)), runner->clampLimitMin, runner->clampLimitMax);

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
