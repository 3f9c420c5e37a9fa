/*
 * Forwards each press, release and click that reaches the object to the matching Event member,
 * passing the pointer data on and keeping nothing between calls.
 */
#include "platform/ui/PointerEvents.h"

#include "platform/core/Reflection.h"

namespace Engine::UI {

TR_COMPONENT(Engine::UI::PointerEvents, "PointerEvents")

void PointerEvents::Reflect(TypeBuilder<PointerEvents>&) {}

void PointerEvents::OnPointerDown(PointerEventData& data) {
    onPointerDown.Invoke(data);
}

void PointerEvents::OnPointerUp(PointerEventData& data) {
    onPointerUp.Invoke(data);
}

void PointerEvents::OnPointerClick(PointerEventData& data) {
    onClick.Invoke(data);
}

} // namespace Engine::UI
