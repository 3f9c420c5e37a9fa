// RectTransform: the rectangle of a user-interface object, a component next to the object's
// transform. The object's children are its children in the UI tree.
//
// A rectangle is placed in its parent's rectangle by two anchors (fractions of the parent, min
// and max), a pivot (0..1 across itself), a size delta (its size minus the anchors' span) and an
// anchored position (the pivot's offset from the anchor point). Units are canvas units.
//
// The object's local position IS the rectangle's place: setting the anchored position moves the
// object, and moving or re-parenting the object (a tween of the local position, SetParent with
// or without keeping the world pose) changes the anchored position that is read next. When the
// parent's size changes (layout, a new screen) the anchored position is kept and the object
// moves. When the component is added or loaded, its anchored position wins over the object's
// local x and y.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTypes.h"

#include <array>

namespace Engine::UI {

class Canvas;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    // --- placement
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    Vec2 AnchoredPosition() const;
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Stretches to the whole parent (anchors 0..1, offsets 0).
    void Stretch();

    // --- size
    // The rectangle in its own local space (origin at the pivot).
    Rect GetRect() const;
    Vec2 Size() const { return GetRect().size; }
    float Width() const { return GetRect().size.x; }
    float Height() const { return GetRect().size.y; }
    // Sets the size along an axis, keeping the anchors (adjusts the size delta).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(Vec2 size);

    // --- world
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    // The parent's rectangle, or null when the parent has none (a canvas root).
    RectTransform* ParentRect() const;

    // Re-applies the anchored position to the object after the parent's size changed; the
    // chain form does the parents first (reads of world points call it).
    void Apply() const;
    void ApplyChain() const;
    // A root canvas sizes its own rectangle to the screen (set by the canvas; null clears).
    void SetRootCanvas(Canvas* canvas);
    bool IsCanvasRoot() const;

    // While a layout pass runs (LayoutTree), a rectangle keeps its answer until layout changes
    // something (MarkLayoutDirty): the pass asks for each parent's rectangle once per child, and
    // each of those asks goes up to the canvas.
    static void BeginLayoutPass();
    static void EndLayoutPass();

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    Vec2 AnchorReference() const;
    Vec2 ParentSize() const;
    void Pull() const;
    void Push() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100.0f, 100.0f};
    mutable Vec2 _anchoredPosition{0.0f};
    // What was last written to the object's local x, y (a different value there was a move).
    mutable Vec2 _writtenLocal{0.0f};
    mutable bool _synced = false;
    // The parent at that write, compared only (a clone starts with none: its place is its local
    // position, as copied).
    mutable const SceneObject* _writtenParent = nullptr;
    Ref<Canvas> _rootCanvas;
    mutable Rect _keptRect;
    mutable uint64_t _keptPass = 0, _keptVersion = 0; // the pass and layout version it was found at
};

} // namespace Engine::UI
