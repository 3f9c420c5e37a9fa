// Graphic: the base of everything a canvas draws (images, text labels). A graphic has a colour
// (its alpha included), takes part in hit-testing when `raycastTarget` is set, and draws itself
// into the render module's UI draw list in screen pixels. A disabled graphic neither draws nor
// catches the pointer; a fully transparent one still catches it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/UiTypes.h"

namespace Engine::UI {

class RectTransform;
class Canvas;

// What a graphic needs while drawing: the list, the inherited alpha of canvas groups, and the
// rectangle's place on screen.
struct DrawContext {
    UiDrawList& list;
    float groupAlpha = 1;
    // Screen rectangle (unrotated) centred where the rectangle shows, and its turn.
    UiRect screenRect;
    float rotation = 0;   // degrees, counter-clockwise
    float pixelScale = 1; // screen pixels per local unit of this rectangle
};

class Graphic : public Component, public ILayoutElement {
public:
    Color color{1.0f};
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // A multiplier set by selectables (colour tint transitions); not saved.
    Color Tint() const { return _tint; }
    void SetTint(Color c) { _tint = c; }
    // The colour drawn: colour x tint, alpha x canvas groups.
    Color DrawColor(float groupAlpha) const;

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;

    // Draws into the list (the UI module calls this in tree order).
    virtual void Draw(DrawContext& context) const = 0;
    // Whether a hit at `local` (a point in the rectangle's local space, already inside the
    // rectangle) counts. Images with an alpha threshold could refuse; the default accepts.
    virtual bool IsRaycastLocationValid(Vec2 /*local*/) const { return true; }

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    Color _tint{1.0f};
};

} // namespace Engine::UI
