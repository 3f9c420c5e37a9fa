/*
 * Plugs four callbacks into the CurrencyController on the same object: two convert points into the
 * pool's local space, two update the label and icon. Both conversions go through screen
 * coordinates and end in ScreenToPool, which answers zero when a step fails. The counter drives
 * everything after creation, and destruction unplugs the callbacks again.
 */
#include "game/ui/CurrencyCounterView.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/runner/CameraController.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"

namespace Game {

using Engine::Vec2;
using Engine::Vec3;

void CurrencyCounterView::Reflect(Engine::TypeBuilder<CurrencyCounterView>& t) {
    t.Field("currencyText", &CurrencyCounterView::currencyText)
        .Field("currencyIcon", &CurrencyCounterView::currencyIcon);
}

void CurrencyCounterView::OnCreate() {
    auto* counter = GetObject().GetComponent<CurrencyController>();
    if (!counter) {
        Engine::Log::Error(GetObject().Path() +
                           ": CurrencyCounterView needs a CurrencyController on its object");
        return;
    }
    _counter = Engine::Ref<CurrencyController>(counter);
    // The callbacks hold a Ref, so a call made after the view is gone returns zero or does
    // nothing.
    Engine::Ref<CurrencyCounterView> self(this);
    counter->worldPointToPool = [self](Vec3 world) {
        return self ? self->WorldPointToPool(world) : Vec3(0.0f);
    };
    counter->viewportPointToPool = [self](Vec2 point) {
        return self ? self->ViewportPointToPool(point) : Vec3(0.0f);
    };
    counter->onTextChanged = [self](const std::string& text) {
        if (self) self->ShowText(text);
    };
    counter->onIconChanged = [self](const std::string& icon) {
        if (self) self->ShowIcon(icon);
    };
    // Text the counter set before the callbacks existed would otherwise be missed. This call also
    // uses up the first fill, so the next change punches the icon.
    if (!counter->ShownText().empty()) ShowText(counter->ShownText());
}

void CurrencyCounterView::OnDestroy() {
    // Empty when OnCreate found no counter, in which case nothing was plugged in.
    if (!_counter) return;
    _counter->worldPointToPool = nullptr;
    _counter->viewportPointToPool = nullptr;
    _counter->onTextChanged = nullptr;
    _counter->onIconChanged = nullptr;
}

Engine::UI::RectTransform* CurrencyCounterView::PoolRect() const {
    if (!_counter || !_counter->currencyPool) return nullptr;
    ObjectPool& pool = *_counter->currencyPool;
    // The pool's parent object wins over the pool's own object, so points are converted into the
    // space of that parent when one is set.
    Engine::SceneObject& parent = pool.poolParent ? *pool.poolParent : pool.GetObject();
    return parent.GetComponent<Engine::UI::RectTransform>();
}

// Walks from the game manager down to the camera brain, and a gap at any link falls through to the
// main camera. The result can still be null, so callers check it.
Engine::Camera* CurrencyCounterView::GameCamera() {
    if (GameManager* manager = GameManager::Instance())
        if (manager->gameplayController && manager->gameplayController->cameraController)
            if (auto& brain = manager->gameplayController->cameraController->brain)
                if (auto* camera = brain->GetObject().GetComponent<Engine::Camera>()) return camera;
    return Engine::Camera::Main();
}

Vec3 CurrencyCounterView::ScreenToPool(Vec2 screen) const {
    Engine::UI::RectTransform* rect = PoolRect();
    if (!rect) return Vec3(0.0f);
    auto* canvas = rect->GetObject().GetComponentInParent<Engine::UI::Canvas>();
    // Takes the conversion camera from the root canvas, since the pool may sit under a nested one.
    // Without a canvas the camera passed on is null.
    const Engine::Camera* uiCamera = canvas ? canvas->RootCanvas().ConversionCamera() : nullptr;
    Vec2 local(0.0f);
    // A failed conversion gives the zero point, which is the origin of the rectangle's local
    // space.
    if (!Engine::UI::Points::ScreenToLocalPointInRectangle(*rect, screen, uiCamera, local)) return Vec3(0.0f);
    return Vec3(local, 0.0f);
}

// Two cameras take part: the game camera projects the world point to the screen, then the canvas's
// camera maps the screen point into the pool.
Vec3 CurrencyCounterView::WorldPointToPool(Vec3 worldPosition) const {
    Engine::Camera* camera = GameCamera();
    if (!camera) return Vec3(0.0f);
    return ScreenToPool(Engine::UI::Points::WorldToScreen(*camera, worldPosition));
}

Vec3 CurrencyCounterView::ViewportPointToPool(Vec2 viewportPoint) const {
    Engine::UI::RectTransform* rect = PoolRect();
    auto* canvas = rect ? rect->GetObject().GetComponentInParent<Engine::UI::Canvas>() : nullptr;
    // The same canvas camera is used here and in ScreenToPool, so the way to the screen and the
    // way back agree. A missing rectangle is left for ScreenToPool to answer with zero.
    const Engine::Camera* uiCamera = canvas ? canvas->RootCanvas().ConversionCamera() : nullptr;
    return ScreenToPool(Engine::UI::Points::ViewportToScreen(uiCamera, viewportPoint));
}

void CurrencyCounterView::ShowText(const std::string& text) {
    if (currencyText) currencyText->SetText(text);
    // A landing amount answers with a small punch of the icon (not the first fill).
    if (_shownOnce && currencyIcon) {
        Engine::SceneObject& icon = currencyIcon->GetObject();
        // Completes a punch still in progress, so when amounts land quickly the next punch does
        // not start from a half-punched scale.
        Engine::Tween::Kill(icon, /*complete*/ true);
        Engine::Tween::PunchScale(icon, Vec3(0.25f), 0.3f, 6, 0.5f);
    }
    _shownOnce = true;
}

void CurrencyCounterView::ShowIcon(const std::string& iconPath) {
    // The designer's sprite stays when the currency names none.
    if (iconPath.empty() || !currencyIcon) return;
    // The sprite is replaced only after a successful load, so a bad path leaves the icon as it
    // was.
    if (auto sprite = Engine::Resources::Load<Engine::Sprite>(iconPath))
        currencyIcon->SetSprite(sprite);
    else
        Engine::Log::Error(GetObject().Path() + ": currency icon \"" + iconPath +
                           "\" is not a sprite; keeping " + "the counter's own icon");
}

} // namespace Game

TR_COMPONENT(Game::CurrencyCounterView, "CurrencyCounterView")
