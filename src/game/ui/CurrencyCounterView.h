// CurrencyCounterView: the on-screen side of a currency counter. It sits next to a
// CurrencyController and gives it what only the interface knows: the label and icon to show,
// and the mapping of an earning's point (a world point seen by the game camera, or a viewport
// point) into the coin pool's rectangle, so the coins start where the money was earned and fly
// into the counter. Each landing gives the icon a small punch.
#pragma once

#include "game/economy/CurrencyController.h"
#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Game {

class CurrencyCounterView : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> currencyText;
    Engine::Ref<Engine::UI::Image> currencyIcon;

    // The pool's rectangle, where coins fly (null when the pool has none).
    Engine::UI::RectTransform* PoolRect() const;
    // The camera that shows the game world: the camera rig's output camera, else the main camera.
    static Engine::Camera* GameCamera();

    Engine::Vec3 WorldPointToPool(Engine::Vec3 worldPosition) const;
    Engine::Vec3 ViewportPointToPool(Engine::Vec2 viewportPoint) const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<CurrencyCounterView>& t);

private:
    void ShowText(const std::string& text);
    void ShowIcon(const std::string& iconPath);
    Engine::Vec3 ScreenToPool(Engine::Vec2 screen) const;

    Engine::Ref<CurrencyController> _counter;
    bool _shownOnce = false;
};

} // namespace Game
