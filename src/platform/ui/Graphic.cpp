/*
 * Computes a graphic's final draw colour and looks up the rectangle and canvas it belongs to,
 * afresh on each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Engine::UI {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * _tint;
    // Group alpha scales alpha alone: an alpha of 0.8 in a 0.5 group draws at 0.4.
    c.a *= groupAlpha;
    return c;
}

RectTransform* Graphic::GetRectTransform() const {
    return GetObject().GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    return GetObject().GetComponentInParent<Canvas>();
}

} // namespace Engine::UI
