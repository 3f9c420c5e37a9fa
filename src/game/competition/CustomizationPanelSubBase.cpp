/*
 * Toggles the object that carries the content transform; with no content set both calls do
 * nothing, so OpenPanel needs no check of its own.
 */
#include "game/competition/CustomizationPanelSubBase.h"

#include "platform/core/SceneObject.h"

namespace Game {

void CustomizationPanelSubBase::Reflect(Engine::TypeBuilder<CustomizationPanelSubBase>& t) {
    t.Field("content", &CustomizationPanelSubBase::content);
}

void CustomizationPanelSubBase::Activate() {
    if (content) content->GetObject().SetActive(true);
}

void CustomizationPanelSubBase::DeActivate() {
    if (content) content->GetObject().SetActive(false);
}

} // namespace Game
