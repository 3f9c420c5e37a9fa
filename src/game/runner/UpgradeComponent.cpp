#include "game/runner/UpgradeComponent.h"

#include "game/runner/Preview.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Game {

void UpgradeComponent::Reflect(Engine::TypeBuilder<UpgradeComponent>& t) {
    t.Field("price", &UpgradeComponent::price).Field("_preview", &UpgradeComponent::_preview);
}

void UpgradeComponent::Activate() {
    Engine::SceneObject& object = GetObject();
    // A dressing on a hidden look is never visible, so it pays again on every gate of its kind.
    if (!object.ActiveInHierarchy()) {
        if (Preview* preview = _preview.Get())
            preview->currentMoney += price;
        else
            Engine::Log::Error("UpgradeComponent: '" + object.Path() +
                               "' has no _preview; its price is not paid");
    }
    object.SetActive(true);
}

} // namespace Game

TR_COMPONENT(Game::UpgradeComponent, "UpgradeComponent")
