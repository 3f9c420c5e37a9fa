/*
 * Runs the stages of the finish stretch from trigger contacts: each contact looks up the runner
 * again and is passed to the handler for this object's stage type. The start line, a hand and the
 * board latch on _fired and act once, while the platform keeps taking cups and advances _index.
 * The board is a chain in which docking leads to OnHandTurned, which fixes the total and the step,
 * and the climb leads to OnHandReachedStep, which pays out and schedules the win. When a needed
 * reference is missing on the board, the chain skips the animation and still goes on to the win.
 */
#include "game/runner/Finish.h"

#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/retention/UpgradeEffects.h"
#include "game/runner/CameraController.h"
#include "game/runner/FinishController.h"
#include "game/runner/FinishHands.h"
#include "game/runner/IStackable.h"
#include "game/runner/MoneyCreator.h"
#include "game/runner/PlayerController.h"
#include "game/runner/Stacker.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Game {

using Engine::SceneObject;
using Engine::Tween;
using Engine::Vec3;

namespace {
// One list shared by the boards of all scenes, filled when a board fires. It holds references that
// may go dead, so readers must prune or test them first.
std::vector<Engine::Ref<Finish>>& ClimbingBoards() {
    static std::vector<Engine::Ref<Finish>> boards;
    return boards;
}
} // namespace

bool Finish::AnyClimbing(const Engine::Scene& scene) {
    auto& boards = ClimbingBoards();
    // Dead references go first, because the test below dereferences each entry without checking
    // it.
    std::erase_if(boards, [](const Engine::Ref<Finish>& board) { return !board; });
    return std::any_of(boards.begin(), boards.end(), [&scene](const Engine::Ref<Finish>& board) {
        return board->GetObject().GetScene() == &scene && board->GetObject().ActiveInHierarchy() &&
               !board->IsDestroyRequested();
    });
}

void Finish::Reflect(Engine::TypeBuilder<Finish>& t) {
    t.Field("finishObjectType", &Finish::finishObjectType)
        .Field("cocktailPlatformPoints", &Finish::cocktailPlatformPoints)
        .Field("parentPoint", &Finish::parentPoint)
        .Field("finishHandPrice", &Finish::finishHandPrice)
        .Field("finishHands", &Finish::finishHands)
        .Field("boardPoint", &Finish::boardPoint)
        .Field("moneyCreator", &Finish::moneyCreator)
        .Field("boards", &Finish::boards)
        .Field("boardCameraOffset", &Finish::boardCameraOffset)
        .Field("boardCameraAimHeight", &Finish::boardCameraAimHeight);
}

// With 10 steps, a total of 23 gives step 4 (23 / 5), 60 gives 12 held to step 9, and 4 or a
// negative total gives step 0. No steps also gives 0, so callers must still check that index
// against the list.
int Finish::BoardStep(int32_t total, int stepCount) {
    if (stepCount <= 0 || total < MoneyPerStep) return 0;
    // More money than the board shows stops at the top step.
    return std::min(total / MoneyPerStep, stepCount - 1);
}

void Finish::OnCreate() {
    _collectableItemLayer = Engine::Layers::NameToLayer("CollectableItem");
    _playerLayer = Engine::Layers::NameToLayer("Player");
    FindRunner();
}

// Fills in the references that are still empty and leaves the rest, so it can be called on each
// trigger at little cost. The player comes from the level controller first; if that yields
// nothing, it is searched for among the stacker's parents.
void Finish::FindRunner() {
    GameManager* manager = GameManager::Instance();
    if (!_gameplayController && manager) _gameplayController = manager->gameplayController;
    GameplayController* gameplay = _gameplayController.Get();
    if (!gameplay) return;
    if (!_stacker) _stacker = gameplay->stacker;
    if (!_playerController && gameplay->levelController && gameplay->levelController->playerController)
        _playerController = gameplay->levelController->playerController->GetComponent<PlayerController>();
    if (!_playerController && _stacker)
        _playerController = _stacker->GetObject().GetComponentInParent<PlayerController>();
}

void Finish::DisableOwnCollider() {
    if (auto* collider = GetObject().GetComponent<Engine::Collider>()) collider->SetEnabled(false);
}

void Finish::OnTriggerEnter(Engine::Collider& other) {
    FindRunner();
    IStackable* cup = other.GetObject().GetComponentInParent<IStackable>();
    switch (finishObjectType) {
    case FinishObjectType::FinishStart:
        OnFinishStart();
        break;
    case FinishObjectType::FinishHand:
        OnFinishHand(cup);
        break;
    case FinishObjectType::FinishEnd:
        if (other.Layer() == _playerLayer) return; // the runner passes through
        if (cup) OnFinishEnd(*cup);
        break;
    case FinishObjectType::VerticalBoard:
        OnVerticalBoard();
        break;
    }
}

void Finish::OnFinishStart() {
    if (_fired) return;
    _fired = true;
    if (_playerController) _playerController->ChangeSpeed(8, 0);
    CameraController* cameras = _gameplayController ? _gameplayController->cameraController.Get() : nullptr;
    if (cameras && _stacker) {
        cameras->SetFinishCameraTargets(_stacker->hand);
        cameras->ActivateCamera(CameraController::CameraType::FinishCamera, 1);
    }
    DisableOwnCollider();
    if (_playerController) _playerController->ChangeClampLimits(0);
    if (_stacker && _stacker->moneySticker) _stacker->moneySticker->SetActive(false);
    // With no cups to give, the row of hands has nothing to take and is sent away at the start
    // line; a missing stacker counts as an empty stack.
    if (finishHands && (!_stacker || _stacker->Stacks().empty())) finishHands->MoveHands();
}

// The first contact uses the hand up whether or not it brought a cup; without one nothing is paid,
// but the hand still leaves.
void Finish::OnFinishHand(IStackable* cup) {
    if (_fired) return;
    _fired = true;
    if (cup) {
        SceneObject& holder = parentPoint ? *parentPoint : GetObject();
        // The cup's value is read while it is still stacked, before it is handed over below.
        int32_t value = CurrencySaveController::SaturatingAdd(cup->OnGetMoney(), finishHandPrice);
        CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, holder.Position(), 3, value);
        AudioRequest::RequestAudio(AudioType::CashIn);
        cup->OnUnstackedWithFinishHand(holder);
        // Checked after the cup has been handed over, so the hand that takes the last cup sends
        // the remaining row away.
        if (finishHands && _stacker && _stacker->Stacks().empty()) finishHands->MoveHands();
    }
    DisableOwnCollider();
    FinishHands::MoveAway(GetObject());
}

void Finish::OnFinishEnd(IStackable& cup) {
    // The empty test must come first, as _index is 0 even when there are no spots to index.
    if (cocktailPlatformPoints.empty() || !cocktailPlatformPoints[_index]) {
        Engine::Log::Error(GetObject().Path() + ": Finish.cocktailPlatformPoints has no spot " +
                           std::to_string(_index) + "; the cup stays in the stack");
        return;
    }
    int32_t amount = cup.OnGetMoney();
    Vec3 p = cocktailPlatformPoints[_index]->Position();
    CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, p, 1, amount);
    AudioRequest::RequestAudio(AudioType::CashIn);
    SceneObject& cupObject = cup.Transform();
    // The target height is the spot's plus twice the cup's current world height: a cup at y = 0.5
    // over a spot at y = 0 goes to y = 1.
    Tween::Move(cupObject, Vec3(p.x, p.y + 2 * cupObject.Position().y, p.z), 0.5f);
    // Stops at the last spot: with three spots the index runs 0, 1, 2 and then stays at 2, so it
    // is always a valid index.
    if (_index < static_cast<int>(cocktailPlatformPoints.size()) - 1) ++_index;
    // The cup keeps its world pose, so the move above is unaffected by the new parent.
    SceneObject* spot = cocktailPlatformPoints[_index].Get();
    cup.OnUnstackedWithFinishPlatform(spot ? *spot : *cocktailPlatformPoints.front());
}

void Finish::OnVerticalBoard() {
    if (_fired) return;
    _fired = true;
    // Registered before any early exit, so AnyClimbing counts this board from the moment of
    // contact.
    ClimbingBoards().emplace_back(this);
    DisableOwnCollider();
    if (_playerController) _playerController->isActive = false;
    if (!_stacker || !_stacker->hand || !boardPoint) {
        Engine::Log::Error(GetObject().Path() + ": the board needs the stack's hand and Finish.boardPoint; " +
                           "the level is won without the climb");
        // Entering the chain here skips the docking but still reads the total, pays it and wins
        // the level.
        OnHandTurned();
        return;
    }
    if (_stacker->playerStackableCollider) _stacker->playerStackableCollider->SetEnabled(false);

    SceneObject& hand = *_stacker->hand;
    // The hand becomes a sibling of boardPoint, not its child, which lets OnHandTurned hang
    // boardPoint under the hand without making a parent loop.
    hand.SetParent(boardPoint->Parent(), true);
    Tween::Move(hand, boardPoint->Position(), 1);
    if (CameraController* cameras =
            _gameplayController ? _gameplayController->cameraController.Get() : nullptr) {
        cameras->SetTrackedObjectOffset(boardCameraAimHeight, 1);
        cameras->SetTransporter(boardCameraOffset, 2);
    }
    if (hand.ChildCount() > 0) Tween::MoveLocal(hand.Child(0), Vec3(0.18f, 0, 0), 1);
    // The quarter turn about z is given in the finish's axes, so on a turned finish the hand ends
    // up facing the board in the same way.
    Engine::Quat turned = FinishFrame::Of(GetObject()).ToWorld(Engine::EulerToQuat(Vec3(0, 0, 90)));
    Engine::Ref<Finish> self(this);
    // The docking move and this turn both take 1 second, and the turn's end starts the next stage.
    // The callback tests its reference, as the board may be gone by then.
    Tween::RotateQuat(hand, turned, 1).OnComplete([self] {
        if (self) self->OnHandTurned();
    });
}

void Finish::OnHandTurned() {
    CurrencyController* counter = _gameplayController ? _gameplayController->mainCurrency.Get() : nullptr;
    if (!counter)
        Engine::Log::Error(GetObject().Path() +
                           ": GameplayController.mainCurrency is not set; the level's total is 0");
    // Without a counter the total is 0, which leads to step 0 and a payout of 0 rather than a
    // stop.
    _total = counter ? counter->GetCurrentAmount() : 0;
    // The finish-bonus upgrade: added to the level's money, so the counter shows it too.
    if (const int32_t bonus = UpgradeEffects::FinishBonus(_total); bonus > 0 && counter) {
        counter->AddCurrencyNoAnim(bonus);
        // The bonus is measured from the counter after the addition, so it records what the
        // counter really gained, even if that differs from the amount asked for.
        _bonus = counter->GetCurrentAmount() - _total;
        _total = counter->GetCurrentAmount();
    }
    // Must be set before the climb ends, because OnHandReachedStep pays this stored total as gold
    // whenever there is a stacker.
    if (_stacker) _stacker->inGameEarnTotalMoney = _total;
    EventManager::OnUpdateGoldCount(_total);
    _step = BoardStep(_total, static_cast<int>(boards.size()));

    SceneObject* hand = _stacker ? _stacker->hand.Get() : nullptr;
    // From here boardPoint travels up with the hand.
    if (boardPoint && hand) boardPoint->SetParent(hand, true);
    if (moneyCreator) {
        // The pile never outgrows the board: a clamped climb gets the pile of the top step.
        int32_t shown = std::min<int64_t>(_total, static_cast<int64_t>(boards.size()) * MoneyPerStep);
        // With 10 steps, a total of 62 is shown as 50 and gives 70 bundles; a total of 0 still
        // gives the 20 extra ones. The limit is computed in 64 bits so the product cannot
        // overflow.
        moneyCreator->SpawnObjects(std::max(shown, 0) + ExtraBundles, BundleSpacing);
    }

    // An empty board list leaves _step at 0, which this range check turns into a null target
    // instead of a bad read.
    SceneObject* target = _step < static_cast<int>(boards.size()) ? boards[_step].Get() : nullptr;
    if (!hand || !target) {
        if (!target)
            Engine::Log::Error(GetObject().Path() + ": Finish.boards has no step " + std::to_string(_step));
        OnHandReachedStep();
        return;
    }
    Engine::Ref<Finish> self(this);
    // Linear over 3 seconds, to match the evenly spaced pulses below; another ease or duration
    // would put the hand out of time with them.
    Tween::MoveY(*hand, target->Position().y, 3).SetEase(Engine::Ease::Linear).OnComplete([self] {
        if (self) self->OnHandReachedStep();
    });
    // The pulses climb the board with the hand: board k starts 3 x k / step seconds from now.
    for (int k = 0; k <= _step; ++k) {
        if (!boards[k]) continue;
        // For step 4 the delays are 0, 0.75, 1.5, 2.25 and 3 seconds. Step 0 is handled apart
        // because the division would be by zero.
        float delay = _step == 0 ? 0.0f : 3.0f * static_cast<float>(k) / static_cast<float>(_step);
        Tween::ScaleX(*boards[k], 1.2f, 0.2f).SetLoops(2, Tween::LoopType::Yoyo).SetDelay(delay);
    }
}

// Reached after the climb, or directly when there is no hand or target, so the step is checked
// again before it is widened.
void Finish::OnHandReachedStep() {
    _reachedStep = true;
    if (_step < static_cast<int>(boards.size()) && boards[_step]) Tween::ScaleX(*boards[_step], 1.2f, 2);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, _stacker ? _stacker->inGameEarnTotalMoney : _total);
    // The level's money paid as gold: the cash-in, a little brighter.
    AudioRequest::RequestAudio(AudioType::CashIn, 1.25f);
    // The callback captures nothing and looks the manager up when it fires, so a manager that has
    // gone in the meantime is simply skipped.
    Tween::DelayedCall(
        2,
        [] {
            if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController)
                manager->gameplayController->FinishGameplay(true, 0);
        },
        true)
        .SetTarget(*this);
}

} // namespace Game

TR_COMPONENT(Game::Finish, "Finish")
