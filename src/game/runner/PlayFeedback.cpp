/*
 * Answers cup events with particles, a money popup, a camera shake and a haptic tap. Each lost cup
 * gets its own burst at once, but its money is only added to a per-frame sum. OnLateUpdate turns
 * that sum into one reaction, so a cutter that takes many cups gives a single popup and shake.
 * Losses that follow shortly after are added to the popup already showing.
 */
#include "game/runner/PlayFeedback.h"

#include "game/economy/ObjectPool.h"
#include "game/economy/ParticlePool.h"
#include "game/flow/CustomEvent.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/flow/HapticManager.h"
#include "game/runner/CameraController.h"
#include "game/runner/IStackable.h"
#include "game/runner/Preview.h"
#include "game/runner/StackableItem.h"
#include "platform/camera/Camera.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Game {

void PlayFeedback::Reflect(Engine::TypeBuilder<PlayFeedback>& t) {
    t.Field("lossBurst", &PlayFeedback::lossBurst)
        .Field("joinBurst", &PlayFeedback::joinBurst)
        .Field("lossPopup", &PlayFeedback::lossPopup)
        .Field("glassColor", &PlayFeedback::glassColor)
        .Field("popupHeight", &PlayFeedback::popupHeight)
        .Field("popupRise", &PlayFeedback::popupRise)
        .Field("popupSeconds", &PlayFeedback::popupSeconds)
        .Field("popupViewDistance", &PlayFeedback::popupViewDistance)
        .Field("shakeIntensity", &PlayFeedback::shakeIntensity)
        .Field("shakeSeconds", &PlayFeedback::shakeSeconds)
        .Field("hitSeconds", &PlayFeedback::hitSeconds);
}

namespace {

// Null when there is no manager or it has no controller, so callers check the result.
GameplayController* Gameplay() {
    GameManager* manager = GameManager::Instance();
    return manager ? manager->gameplayController.Get() : nullptr;
}

// The colour of the top liquid layer of the look a cup shows; false for an empty glass.
bool LiquidColour(IStackable& cup, Engine::Color& out) {
    auto* item = dynamic_cast<StackableItem*>(&cup.AsComponent());
    if (!item || item->previewIndex < 0 || item->previewIndex >= static_cast<int>(item->cupPreviews.size()))
        return false;
    Preview* look = item->cupPreviews[item->previewIndex].Get();
    if (!look || look->currentLiquidIndex <= 0 || !look->liquidRenderer) return false;
    // currentLiquidIndex counts the filled layers, so the top one is at the count minus one: 2
    // layers read index 1. The check above has ruled out 0, which would give -1.
    out = look->liquidRenderer->MaterialFor(look->currentLiquidIndex - 1)->color;
    return true;
}

} // namespace

// Both listeners are tied to this object and dropped in OnDisable, so a disabled component gathers
// no losses.
void PlayFeedback::OnEnable() {
    CustomEvents::OnCupLost().AddListener(this, [this](IStackable* cup) {
        if (cup) CupLost(*cup);
    });
    CustomEvents::OnCupJoined().AddListener(this, [this](IStackable* cup) {
        if (cup) CupJoined(*cup);
    });
}

void PlayFeedback::OnDisable() {
    CustomEvents::OnCupLost().RemoveListener(this);
    CustomEvents::OnCupJoined().RemoveListener(this);
}

void PlayFeedback::CupLost(IStackable& cup) {
    Engine::Vec3 at = cup.Transform().Position();
    std::vector<Engine::Color> colours{glassColor, Engine::Color(1.0f)};
    Engine::Color liquid;
    // The liquid goes in twice, making it two of the four entries beside glass and white. An empty
    // cup bursts in glass and white alone.
    if (LiquidColour(cup, liquid)) colours.insert(colours.end(), 2, liquid);
    if (ParticlePool* pool = lossBurst.Get())
        pool->PlayParticle(at + Engine::Vec3(0.0f, 0.5f, 0.0f), &colours);
    // The first cup lost in a frame decides where the popup appears; later ones only add to the
    // count and the money.
    if (_frameCups == 0) _framePoint = at;
    ++_frameCups;
    ++_cupsLost;
    // The money is read while the cup is still at hand, as OnLateUpdate works from the sums alone.
    _frameMoney += cup.OnGetMoney();
}

void PlayFeedback::CupJoined(IStackable& cup) {
    // The runner's first cup joins while the level is built behind the menu: no puff then.
    GameplayController* gameplay = Gameplay();
    // With no controller at all the puff is skipped too.
    if (!gameplay || !gameplay->IsActive()) return;
    if (ParticlePool* pool = joinBurst.Get())
        pool->PlayParticle(cup.Transform().Position() + Engine::Vec3(0.0f, 0.6f, 0.0f));
}

// Three cups worth 5 each, lost in one frame, arrive here as one loss of 15. A loss raised after
// this step waits for the next frame's.
void PlayFeedback::OnLateUpdate() {
    if (_frameCups == 0) return;
    _frameCups = 0;
    // Reads the sum and clears it in one go, so that no path below can count it twice.
    const int64_t money = std::exchange(_frameMoney, 0);
    const double now = GetScene().GetTime().time;
    // The window runs from the first loss of the hit and is not extended by later ones, so steady
    // losses start a new popup once hitSeconds have passed. A negative _hitStart never matches,
    // and neither does a popup that has been deactivated, since its text would not be seen.
    if (_hitStart >= 0 && now - _hitStart <= hitSeconds && _popup && _popup->ActiveSelf()) {
        // More of the same hit: its popup counts the money up.
        _hitMoney += money;
        SetPopupText();
        return;
    }
    // A new hit starts its own total. The shake and the haptic tap belong to this path only, so
    // follow-up losses do not repeat them.
    ++_hits;
    _hitStart = now;
    _hitMoney = money;
    ShowPopup(_framePoint + Engine::Vec3(0.0f, popupHeight, 0.0f));
    if (GameplayController* gameplay = Gameplay())
        if (CameraController* cameras = gameplay->cameraController.Get())
            cameras->ShakeGameCamera(shakeIntensity, shakeSeconds);
    HapticManager::Haptic(Engine::Haptics::Feedback::LightImpact);
}

void PlayFeedback::SetPopupText() {
    if (!_popup) return;
    auto* label = _popup->GetComponent<Engine::TextMesh>();
    if (!label) return;
    // The total is kept in 64 bits and limited to 0 to 2147483647 before it is narrowed, so a huge
    // sum cannot wrap to a negative number.
    auto money = static_cast<int32_t>(std::clamp<int64_t>(_hitMoney, 0, std::numeric_limits<int32_t>::max()));
    label->text = "-$" + std::to_string(money);
}

void PlayFeedback::ShowPopup(Engine::Vec3 at) {
    // Cleared first: if the pool has nothing to give, the next loss starts a new hit instead of
    // writing to an old popup.
    _popup.Reset();
    ObjectPool* pool = lossPopup.Get();
    // Asks for 0.1 s more than the rise and the fade take, so that both can finish.
    Engine::SceneObject* popup = pool ? pool->GetObjectFromPool(popupSeconds + 0.1f) : nullptr;
    if (!popup) return;
    _popup = popup;
    popup->SetPosition(at);
    // The same size on screen near the camera or far ahead: a cup lost next to the runner would
    // otherwise put a huge label in front of the view.
    float scale = 1.0f;
    // The scale grows with the distance to the camera. With popupViewDistance 10, a popup 5 away
    // gets 0.5, one 2 away is held at 0.4 and one 30 away at 1.6. Without a camera it stays 1.
    if (const Engine::Camera* camera = Engine::Camera::Main(); camera && popupViewDistance > 0)
        scale = std::clamp(glm::length(at - camera->GetObject().Position()) / popupViewDistance, 0.4f, 1.6f);
    popup->SetLocalScale(Engine::Vec3(scale));
    auto* label = popup->GetComponent<Engine::TextMesh>();
    if (!label) return;
    SetPopupText();
    // A reused popup was faded to 0 by its last showing, so it has to be made opaque again.
    label->color.a = 1.0f;
    // Tweens left from an earlier use would fight the new ones over position, scale and alpha. The
    // popup and its label are separate targets, so each is cleared.
    Engine::Tween::Kill(*popup);
    Engine::Tween::Kill(*label);
    // The punch is a share of the chosen scale, so small and large popups bounce alike.
    Engine::Tween::PunchScale(*popup, Engine::Vec3(0.35f * scale), 0.3f, 2, 1.0f);
    // Starts from the position set above and ends popupRise higher in the world.
    Engine::Tween::MoveY(*popup, at.y + popupRise, popupSeconds).SetEase(Engine::Ease::OutCubic);
    // Holds for the first half, then fades.
    Engine::Tween::To(
        *label, [](Engine::TextMesh& l) { return l.color.a; },
        [](Engine::TextMesh& l, float a) { l.color.a = a; }, 0.0f, popupSeconds * 0.5f)
        .SetDelay(popupSeconds * 0.5f)
        .SetEase(Engine::Ease::InQuad);
}

} // namespace Game

TR_COMPONENT(Game::PlayFeedback, "PlayFeedback")
