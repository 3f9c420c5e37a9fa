/*
 * Keeps the ordered list of carried cups, with index 0 nearest the runner, along with their
 * positions, the money sum and the runner's own collecting collider. Cups enter through Join,
 * either from a trigger contact by way of Stack or as starting cups. They leave through Remove,
 * called by the cup itself or by the cut in Unstack. Join and Remove change only the list and the
 * parent, so their callers must then bring the sum and the collider up to date. OnUpdate moves the
 * cups each frame.
 */
#include "game/runner/Stacker.h"

#include "game/flow/CustomEvent.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/retention/UpgradeEffects.h"
#include "game/retention/UpgradeSaveData.h"
#include "game/runner/StackableItem.h"
#include "game/runner/TrackFrame.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

namespace Game {

namespace {
constexpr float FollowRate = 15.0f;    // per second: how fast a cup closes on its goal
constexpr float FirstCupBehind = 1.5f; // the first cup sits this far behind the follow target
} // namespace

void Stacker::Reflect(Engine::TypeBuilder<Stacker>& t) {
    t.Field("StackHolder", &Stacker::stackHolder)
        .Field("FollowTarget", &Stacker::followTarget)
        .Field("zOffset", &Stacker::zOffset)
        .Field("yOffset", &Stacker::yOffset)
        .Field("moneySticker", &Stacker::moneySticker)
        .Field("moneyText", &Stacker::moneyText)
        .Field("startingTemplate", &Stacker::startingTemplate)
        .Field("playerStackableCollider", &Stacker::playerStackableCollider)
        .Field("hand", &Stacker::hand)
        .Field("stackerTotalMoney", &Stacker::stackerTotalMoney, Engine::NotSaved)
        .Field("inGameEarnTotalMoney", &Stacker::inGameEarnTotalMoney, Engine::NotSaved);
}

Stacker* Stacker::Live(const Engine::SceneObject* near) {
    // The registered stack wins even when near sits under another one.
    if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController)
        if (Stacker* stack = manager->gameplayController->stacker.Get()) return stack;
    return near ? near->GetComponentInParent<Stacker>() : nullptr;
}

// ---------------------------------------------------------------- lifecycle

void Stacker::OnCreate() {
    _collectableItemLayer = Engine::Layers::NameToLayer("CollectableItem");
    if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController)
        manager->gameplayController->stacker = this;
    EventManager::GameplayStarted().Add(this, [this] { OnGameStarted(); });
    // An upgrade bought while this level waits behind the menu counts for it already.
    UpgradeSaveData::OnLevelsChanged().Add(this, [this] {
        // Once play has begun an upgrade changes nothing here. Before OnStart there is nothing to
        // top up, since OnStart reads the upgrade itself.
        if (_playing || !HasStarted()) return;
        if (startingTemplate) AddStartingCups();
        // AddStartingCups returns early when no cup is missing, so a change that only affects cup
        // values needs this call.
        GetTotalMoney();
    });
}

void Stacker::OnEnable() {
    CustomEvents::OnObstacleCollision().AddListener(this, [this](IStackable* cup) {
        if (cup) Unstack(*cup);
    });
}

void Stacker::OnDisable() {
    CustomEvents::OnObstacleCollision().RemoveListener(this);
}

void Stacker::OnDestroy() {
    // These two listeners last from OnCreate to OnDestroy, so a disabled stack still hears them.
    // Their callbacks capture this and must not outlive it.
    EventManager::GameplayStarted().Remove(this);
    UpgradeSaveData::OnLevelsChanged().Remove(this);
    // A new runner may already have registered its own stack.
    if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController) {
        Engine::Ref<Stacker>& registered = manager->gameplayController->stacker;
        if (registered.Get() == this) registered.Reset();
    }
}

void Stacker::OnStart() {
    if (!startingTemplate) {
        Engine::Log::Error("Stacker: '" + GetObject().Path() +
                           "' field startingTemplate names no template; the runner starts without a cup");
        // With no cup in the stack the runner's own collider has to be on, or nothing could be
        // collected.
        RefreshCollectingCollider();
        return;
    }
    AddStartingCups();
}

void Stacker::AddStartingCups() {
    // _startingCups counts cups made, not cups carried, so one that has left is not replaced. If
    // StartingCups goes from 0 to 2, wanted goes from 1 to 3 and two more cups are made.
    const int wanted = 1 + UpgradeEffects::StartingCups();
    if (_startingCups >= wanted) return;
    for (; _startingCups < wanted; ++_startingCups) {
        // Each one spacing further along than the last cup.
        Engine::Vec3 position =
            FirstCupPosition() + GetObject().Forward() * (zOffset * static_cast<float>(stacks.size()));
        Engine::Ref<Engine::SceneObject> cup =
            GetScene().Instantiate(*startingTemplate, position, Engine::IdentityQuat(), stackHolder.Get());
        StackableItem* item = cup ? cup->GetComponent<StackableItem>() : nullptr;
        if (!item) {
            Engine::Log::Error("Stacker: '" + GetObject().Path() + "' field startingTemplate \"" +
                               startingTemplate.path + "\" has no StackableItem on its root");
            // The counter has not advanced, so a later call tries this cup again; cups already
            // joined still get the steps after the loop.
            break;
        }
        // Join instead of Stack: starting cups raise no OnCupJoined, and the wave and the sum run
        // once for all of them.
        Join(*item);
    }
    HandleStackScale();
    GetTotalMoney();
    RefreshCollectingCollider();
}

void Stacker::OnUpdate() {
    HandleStackMovement();
}

void Stacker::OnGameStarted() {
    // Nothing in this class clears the flag, so starting cups are settled for this runner from
    // here on.
    _playing = true;
    GetTotalMoney();
}

void Stacker::OnTriggerEnter(Engine::Collider& other) {
    Engine::SceneObject& object = other.GetObject();
    if (object.Layer() != _collectableItemLayer) return;
    StackableItem* cup = object.GetComponent<StackableItem>();
    // A further contact with a carried cup must stop here, or it would play the sound and raise
    // the pitch streak.
    if (!cup || GetStackIndex(*cup) >= 0) return;
    Stack(*cup);
    AudioRequest::RequestAudio(AudioType::CupJoined, JoinPitch(GetScene().GetTime().time));
}

float Stacker::JoinPitch(double now) {
    static constexpr int kMajorScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    constexpr int kTop = static_cast<int>(std::size(kMajorScale)) - 1;
    // The fifth cup of a streak has index 4, which is 7 semitones, a pitch of about 1.5. The
    // eighth reaches index 7, 12 semitones and a pitch of 2, and later cups stay there. The very
    // first join starts at 0 because _lastJoin begins far in the past.
    _streak = now - _lastJoin <= kStreakGap ? std::min(_streak + 1, kTop) : 0;
    _lastJoin = now;
    return std::exp2(static_cast<float>(kMajorScale[_streak]) / 12.0f);
}

// ---------------------------------------------------------------- joining

void Stacker::Stack(IStackable& stackable) {
    if (GetStackIndex(stackable) >= 0) return;
    HandleStack(stackable);
}

void Stacker::HandleStack(IStackable& cup) {
    // The list changes first because the next three steps read it; the event comes last, so its
    // listeners see the finished stack.
    Join(cup);
    HandleStackScale();
    GetTotalMoney();
    RefreshCollectingCollider();
    CustomEvents::OnCupJoined().Invoke(&cup);
}

void Stacker::Join(IStackable& cup) {
    stacks.emplace_back(cup);
    Engine::SceneObject& object = cup.Transform();
    object.SetParent(stackHolder.Get(), true);
    object.SetLocalRotation(Engine::IdentityQuat());
}

void Stacker::HandleStackScale() {
    // The wave works on a snapshot: cups that leave during it still get their punch.
    auto snapshot = std::make_shared<std::vector<StackableRef>>(stacks);
    int i = static_cast<int>(snapshot->size()) - 1;
    if (i < 0) return;
    // The routine outlives this call, so it shares ownership of the snapshot and carries its own
    // index. Four cups are punched in the order 3, 2, 1, 0 with 0.05 seconds between them; a cup
    // that is gone still uses up its step.
    Engine::Routine::Start(*this, [snapshot, i]() mutable -> Engine::Wait {
        if (IStackable* cup = (*snapshot)[i].Get()) cup->OnStacked();
        --i;
        return i < 0 ? Engine::Wait::Done() : Engine::Wait::Seconds(kWaveStep);
    });
}

void Stacker::FillTo(int count) {
    if (!startingTemplate) return;
    while (static_cast<int>(stacks.size()) < count) {
        // Every clone starts at the first cup's place, and the follow step then spreads them out.
        Engine::Ref<Engine::SceneObject> cup = GetScene().Instantiate(
            *startingTemplate, FirstCupPosition(), Engine::IdentityQuat(), stackHolder.Get());
        StackableItem* item = cup ? cup->GetComponent<StackableItem>() : nullptr;
        // Leaves the loop, since a template without a StackableItem would never raise the count.
        if (!item) return;
        Stack(*item);
    }
}

// ---------------------------------------------------------------- leaving

void Stacker::Unstack(IStackable& stackable) {
    int index = GetStackIndex(stackable);
    if (index < 0) return;
    // From the struck cup outward; the cups nearer the runner stay.
    std::vector<StackableRef> leaving(stacks.begin() + index, stacks.end());
    // Walks a copy, because Remove erases from stacks during the loop. A cut at index 2 of five
    // cups takes 2, 3 and 4 and leaves two.
    for (StackableRef& ref : leaving) {
        if (IStackable* cup = ref.Get()) {
            // OnUnstacked must come before Remove: the cup reports its loss only while it still
            // has an index here.
            cup->OnUnstacked();
            Remove(*cup);
        }
    }
    // Entries whose cup is gone are dropped with the cut.
    if (static_cast<int>(stacks.size()) > index) stacks.resize(index);
    RefreshCollectingCollider();
    GetTotalMoney();
}

bool Stacker::Remove(const IStackable& stackable) {
    auto it =
        std::find_if(stacks.begin(), stacks.end(), [&](const StackableRef& r) { return r.Is(&stackable); });
    if (it == stacks.end()) return false;
    // Cups beyond the gap move down one index, so the follow step draws them in to close it.
    stacks.erase(it);
    return true;
}

void Stacker::RefreshCollectingCollider() {
    if (Engine::Collider* collider = playerStackableCollider.Get()) collider->SetEnabled(stacks.empty());
}

int Stacker::GetStackIndex(const IStackable& stackable) const {
    for (size_t i = 0; i < stacks.size(); ++i)
        if (stacks[i].Is(&stackable)) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- money

void Stacker::GetTotalMoney() {
    // Added up in 64 bits and then clamped, so a very large stack stops at the int32 limit instead
    // of overflowing.
    int64_t sum = 0;
    for (const StackableRef& ref : stacks)
        if (IStackable* cup = ref.Get()) sum += cup->OnGetMoney();
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    stackerTotalMoney = static_cast<int32_t>(sum);
    _moneyLabel = "$ " + std::to_string(stackerTotalMoney);
    if (Engine::TextMesh* label = moneyText.Get()) label->text = _moneyLabel;
}

// ---------------------------------------------------------------- following

Engine::Vec3 Stacker::FirstCupPosition() const {
    const Engine::SceneObject& self = GetObject();
    // Without a follow target the runner's own position serves as the origin.
    Engine::Vec3 origin = followTarget ? followTarget->Position() : self.Position();
    // The lift and the step back are written along fixed axes; they are read in the runner's
    // heading so that a turned track keeps the cup in front of the hand.
    Engine::Vec3 lift = TrackYaw(self) * Engine::Vec3(0.0f, yOffset, -FirstCupBehind);
    // On level track with the default offsets this is 0.5 above the target and 0.25 behind it: 1.5
    // back, then 1.25 forward.
    return origin + lift + self.Forward() * zOffset;
}

void Stacker::HandleStackMovement() {
    if (stacks.empty()) return;
    // A cup destroyed from outside (never in play) drops out of the stack.
    size_t before = stacks.size();
    // Has to run before the loop below, which uses each entry without testing it.
    std::erase_if(stacks, [](const StackableRef& r) { return !r; });
    if (stacks.size() != before) {
        GetTotalMoney();
        RefreshCollectingCollider();
        if (stacks.empty()) return;
    }

    Engine::Vec3 forward = GetObject().Forward();
    // At 60 frames per second t is 15 / 60 = 0.25, so a cup closes a quarter of its gap per frame.
    // From 1/15 second upward the clamp holds t at 1, and the cup lands on its goal without
    // overshooting.
    float t = Engine::Clamp01(FollowRate * GetScene().GetTime().deltaTime);
    Engine::SceneObject& first = stacks[0]->Transform();
    // The first cup is placed directly, without lag; the smoothing starts at the second.
    first.SetPosition(FirstCupPosition());
    Engine::Vec3 previous = first.Position();
    for (size_t i = 1; i < stacks.size(); ++i) {
        Engine::SceneObject& cup = stacks[i]->Transform();
        Engine::Vec3 goal = previous + forward * zOffset;
        Engine::Vec3 position = cup.Position();
        position += (goal - position) * t;
        cup.SetPosition(position);
        // The next goal is measured from the position just written, not from this cup's goal, so
        // the lag builds up along the stack and it bends in turns.
        previous = position;
    }
}

} // namespace Game

TR_COMPONENT(Game::Stacker, "Stacker")
