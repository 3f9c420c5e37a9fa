// Layout: groups that place their children (horizontal, vertical, grid) and the content size
// fitter that sizes a rectangle to what it holds. The UI module runs layout in the layout phase
// of a frame where something changed (see MarkLayoutDirty), width first and then height (a wrapped label's
// height needs its width), each from the canvas down: a fitter sizes its own rectangle, then a group places
// the children. Children that are inactive or whose LayoutElement says ignoreLayout are left alone.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/UiTypes.h"

namespace Engine::UI {

class RectTransform;

// Sizes of a rectangle for layout: min, preferred and flexible along an axis (0 width, 1 height).
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};
// Combines every ILayoutElement on the object (highest priority answer wins per value).
LayoutSizes LayoutSizesOf(const RectTransform& rect, int axis);

class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sizes the group asks for, from its children.
    virtual LayoutSizes Calculate(int axis) const = 0;
    // Places the children along an axis inside this rectangle.
    virtual void SetChildren(int axis) = 0;

    float MinSize(int axis) const override { return Calculate(axis).min; }
    float PreferredSize(int axis) const override { return Calculate(axis).preferred; }
    float FlexibleSize(int axis) const override { return Calculate(axis).flexible; }

    static void Reflect(TypeBuilder<LayoutGroup>& t);

protected:
    std::vector<RectTransform*> LayoutChildren() const;
    RectTransform* OwnRect() const;
    // Places a child along an axis: `pos` from the top-left inner corner, `size` in units.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildAlongAxisKeepSize(RectTransform& child, int axis, float pos);
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    LayoutSizes Calculate(int axis) const override;
    void SetChildren(int axis) override;

    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

protected:
    virtual bool IsVertical() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);

protected:
    bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t);

protected:
    bool IsVertical() const override { return true; }
};

// Children in cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    TR_NESTED_ENUM(Corner, {"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3})
    enum class StartAxis { Horizontal, Vertical };
    TR_NESTED_ENUM(StartAxis, {"Horizontal", 0}, {"Vertical", 1})
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    TR_NESTED_ENUM(Constraint, {"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2})

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    LayoutSizes Calculate(int axis) const override;
    void SetChildren(int axis) override;
    // Columns and rows for `count` children in the present width.
    void GridSize(int count, int& columns, int& rows) const;

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    TR_NESTED_ENUM(FitMode, {"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2})

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Sizes the rectangle along an axis (the UI module calls this during layout).
    void Fit(int axis);

    static void Reflect(TypeBuilder<ContentSizeFitter>& t);
};

// Runs the layout of one tree now (the UI module does this in frames where something changed;
// tests and code that read positions right after building may call it).
void LayoutTree(SceneObject& root);

// The UI module lays out only in frames after something layout reads changed: a rectangle or a
// label's text through their setters (which call MarkLayoutDirty when a value really changes),
// the structure of a root canvas's tree (SceneObject::SubtreeVersion: activation, parents, sibling
// order, components) or a root canvas's size. Code that changes another layout setting (a group's
// spacing, a LayoutElement's sizes) of a live interface calls MarkLayoutDirty itself.
void MarkLayoutDirty();
uint64_t LayoutVersion();

} // namespace Engine::UI
