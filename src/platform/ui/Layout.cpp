/*
 * Computes sizes and positions of rectangles from what their components ask for and the space
 * their parents have. LayoutTree walks the tree twice, first for x and then for y; at an object
 * the fitters size the rectangle, the groups place its children, and the walk goes on to those
 * children. Groups gather children with LayoutChildren and write results with SetChildAlongAxis,
 * as distances from the left or top edge. Separately, a version counter records changes that
 * affect layout; the walk itself doesn't read it.
 */
#include "platform/ui/Layout.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::HorizontalLayoutGroup, "HorizontalLayoutGroup")
TR_COMPONENT(Engine::UI::VerticalLayoutGroup, "VerticalLayoutGroup")
TR_COMPONENT(Engine::UI::GridLayoutGroup, "GridLayoutGroup")
TR_COMPONENT(Engine::UI::ContentSizeFitter, "ContentSizeFitter")

namespace {

float Sane(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// 0 at the left/top, 0.5 in the middle, 1 at the right/bottom.
float AlignmentOnAxis(TextAnchor a, int axis) {
    // Anchors count row by row: 5 gives 1 across and 0.5 down, the right middle. Clamping covers
    // numbers outside the nine places.
    int i = std::clamp(static_cast<int>(a), 0, 8);
    return axis == 0 ? (i % 3) * 0.5f : (i / 3) * 0.5f;
}

float PaddingStart(const RectOffset& p, int axis) {
    return axis == 0 ? p.left : p.top;
}
float PaddingTotal(const RectOffset& p, int axis) {
    return axis == 0 ? p.Horizontal() : p.Vertical();
}

} // namespace

// Picks min, preferred and flexible independently: the highest priority that sets a value wins,
// and equal priorities take the larger. Priority 1 with preferred 50 and min -1 beats a priority 0
// preferred of 80, yet leaves min to the other.
LayoutSizes LayoutSizesOf(const RectTransform& rect, int axis) {
    float best[3] = {-1, -1, -1};
    int priority[3] = {INT_MIN, INT_MIN, INT_MIN};
    for (auto& c : rect.GetObject().Components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !c->IsActiveAndEnabled()) continue;
        float values[3] = {e->MinSize(axis), e->PreferredSize(axis), e->FlexibleSize(axis)};
        int p = e->LayoutPriority();
        for (int k = 0; k < 3; ++k) {
            float v = values[k];
            if (!(v >= 0) || !std::isfinite(v)) continue; // "not set"
            if (p > priority[k] || (p == priority[k] && v > best[k])) {
                best[k] = v;
                priority[k] = p;
            }
        }
    }
    LayoutSizes s;
    s.min = std::max(0.0f, best[0]);
    s.preferred = std::max(s.min, std::max(0.0f, best[1]));
    s.flexible = std::max(0.0f, best[2]);
    return s;
}

// ---------------------------------------------------------------- base

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

RectTransform* LayoutGroup::OwnRect() const {
    return GetObject().GetComponent<RectTransform>();
}

// Measuring and placing both use this list, so they agree on which children count and in what
// order. A child drops out when it is inactive, lacks a RectTransform or has an enabled
// LayoutElement with ignoreLayout set.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : GetObject().Children()) {
        if (!child->ActiveInHierarchy()) continue;
        RectTransform* r = child->GetComponent<RectTransform>();
        if (!r) continue;
        bool ignore = false;
        for (auto& c : child->Components())
            if (auto* e = dynamic_cast<LayoutElement*>(c.get());
                e && e->IsActiveAndEnabled() && e->ignoreLayout)
                ignore = true;
        if (!ignore) out.push_back(r);
    }
    return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Anchored to the parent's left edge (x) or top edge (y).
    Vec2 mn = child.AnchorMin(), mx = child.AnchorMax();
    // Once both anchors meet at one edge, the size delta on this axis is the size itself. The
    // other axis keeps its anchors.
    mn[axis] = mx[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(mn, mx);
    Vec2 delta = child.SizeDelta();
    delta[axis] = Sane(size);
    child.SetSizeDelta(delta);
    Vec2 p = child.AnchoredPosition();
    Vec2 pivot = child.Pivot();
    // The position refers to the pivot, and y grows upwards while pos runs down. With pos 10 and
    // pivot 0.5, a width of 100 gives x = 60 and a height of 40 gives y = -30.
    p[axis] = axis == 0 ? Sane(pos) + delta[axis] * pivot.x : -Sane(pos) - delta[axis] * (1.0f - pivot.y);
    child.SetAnchoredPosition(p);
}

void LayoutGroup::SetChildAlongAxisKeepSize(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, child.Size()[axis]);
}

// ---------------------------------------------------------------- horizontal / vertical

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}
void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}
void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}

namespace {
LayoutSizes ChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand) {
    LayoutSizes s;
    if (!controlSize) {
        // A child whose size the group doesn't control counts with its present size as both min
        // and preferred, so its slot doesn't shrink.
        s.min = s.preferred = child.Size()[axis];
    } else {
        s = LayoutSizesOf(child, axis);
    }
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}
} // namespace

LayoutSizes HorizontalOrVerticalLayoutGroup::Calculate(int axis) const {
    float pad = PaddingTotal(padding, axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool across = IsVertical() != (axis == 1); // this axis runs across the row/column
    LayoutSizes total{pad, pad, 0};
    auto children = LayoutChildren();
    for (RectTransform* c : children) {
        LayoutSizes s = ChildSizes(*c, axis, control, expand);
        if (across) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    if (!across && !children.empty()) {
        // The loop added spacing after the last child too. Padding 20, spacing 10 and children of
        // 100 and 60 give 20 + 110 + 70 - 10 = 190.
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetChildren(int axis) {
    RectTransform* own = OwnRect();
    if (!own) return;
    float size = own->Size()[axis];
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float align = AlignmentOnAxis(childAlignment, axis);
    bool across = IsVertical() != (axis == 1);
    float pad = PaddingTotal(padding, axis);
    float inner = size - pad;
    auto children = LayoutChildren();
    auto startOffset = [&](float required) {
        // Splits leftover space by alignment: size 200, padding 10 + 10 and required 100 leave 80,
        // so the middle starts at 10 + 40 = 50. A negative leftover moves the start back instead.
        return PaddingStart(padding, axis) + (size - (required + pad)) * align;
    };

    if (across) {
        for (RectTransform* c : children) {
            LayoutSizes s = ChildSizes(*c, axis, control, expand);
            float hi = s.flexible > 0 ? size : s.preferred;
            // A flexible child fills the inner space, others stop at preferred, and neither goes
            // below min. With inner 180, min 50 and preferred 100 the result is 180 or 100; a min
            // of 250 overflows.
            float required = inner < s.min ? s.min : (inner > hi ? hi : inner);
            float start = startOffset(required);
            if (control) {
                SetChildAlongAxis(*c, axis, start, required);
            } else {
                float offsetInCell = (required - c->Size()[axis]) * align;
                SetChildAlongAxisKeepSize(*c, axis, start + offsetInCell);
            }
        }
        return;
    }

    LayoutSizes total = Calculate(axis);
    float pos = PaddingStart(padding, axis);
    float flexMultiplier = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // Without flexible children the surplus moves the row as a block; otherwise it is shared
        // by weight. A surplus of 60 over weights 1 and 2 gives a multiplier of 20, so they grow
        // by 20 and 40.
        if (total.flexible == 0)
            pos = startOffset(total.preferred - pad);
        else
            flexMultiplier = surplus / total.flexible;
    }
    float minMaxLerp = 0;
    // Below preferred, children shrink together: total min 100, preferred 200 and size 150 give
    // 0.5, halfway. Under the total min the clamp holds at 0 and the children overflow. The test
    // avoids dividing by zero.
    if (total.min != total.preferred)
        minMaxLerp = Clamp01((size - total.min) / (total.preferred - total.min));
    for (RectTransform* c : children) {
        LayoutSizes s = ChildSizes(*c, axis, control, expand);
        float childSize = Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexMultiplier;
        if (control) {
            SetChildAlongAxis(*c, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - c->Size()[axis]) * align;
            SetChildAlongAxisKeepSize(*c, axis, pos + offsetInCell);
        }
        // Moves on by the slot, not the child's own size, so an uncontrolled child doesn't disturb
        // the next one's place.
        pos += childSize + spacing;
    }
}

// ---------------------------------------------------------------- grid

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {
// Rounds up: 7 items at 3 per line give 9 / 3 = 3 lines.
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}
int FitCount(float space, float cell, float gap) {
    float step = cell + gap;
    if (!(step > 0)) return INT_MAX;
    // A line has one gap fewer than cells, so a gap is added before dividing: width 320, cells of
    // 100 and gaps of 10 give 330 / 110 = 3. The small extra keeps rounding from losing an exact
    // fit.
    float n = std::floor((space + gap + 0.001f) / step);
    return n >= 1 ? static_cast<int>(std::min(n, 1e6f)) : 1;
}
} // namespace

LayoutSizes GridLayoutGroup::Calculate(int axis) const {
    int count = static_cast<int>(LayoutChildren().size());
    int n = std::max(1, constraintCount);
    LayoutSizes s;
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = n;
        } else if (constraint == Constraint::FixedRowCount) {
            minColumns = preferredColumns = CeilDiv(count, n);
        } else {
            minColumns = 1;
            // Without a fixed count the preferred shape is about square: 7 children ask for 3
            // columns, while one column is the min.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
        s.min = padding.Horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x;
        s.preferred = padding.Horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x;
    } else {
        int rows = 1;
        if (constraint == Constraint::FixedColumnCount) {
            rows = CeilDiv(count, n);
        } else if (constraint == Constraint::FixedRowCount) {
            rows = n;
        } else {
            // Rows depend on how many columns fit the present width, so the width must be settled
            // first; LayoutTree's order of axes sees to that.
            RectTransform* own = OwnRect();
            float width = own ? own->Width() : 0.0f;
            int columns = std::max(1, FitCount(width - padding.Horizontal(), cellSize.x, spacing.x));
            rows = CeilDiv(count, columns);
        }
        s.min = s.preferred = padding.Vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
    }
    s.preferred = std::max(s.min, s.preferred);
    return s;
}

void GridLayoutGroup::GridSize(int count, int& columns, int& rows) const {
    RectTransform* own = OwnRect();
    Vec2 size = own ? own->Size() : Vec2(0.0f);
    int n = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = n;
        rows = CeilDiv(count, columns);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = n;
        columns = CeilDiv(count, rows);
    } else {
        // Without a fixed count, each axis is fitted to the rectangle on its own; SetChildren then
        // cuts the counts down to what the children fill.
        columns = FitCount(size.x - padding.Horizontal(), cellSize.x, spacing.x);
        rows = FitCount(size.y - padding.Vertical(), cellSize.y, spacing.y);
    }
    columns = std::max(1, columns);
    rows = std::max(1, rows);
}

void GridLayoutGroup::SetChildren(int axis) {
    RectTransform* own = OwnRect();
    if (!own) return;
    auto children = LayoutChildren();
    int count = static_cast<int>(children.size());
    if (count == 0) return;
    int cellsX = 1, cellsY = 1;
    GridSize(count, cellsX, cellsY);
    // Odd values fill from the right, values of 2 and 3 from the bottom.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        perMain = cellsX;
        // Alignment works on the cells in use, not those that fit: 2 children where 4 columns fit
        // make a block 2 wide, moved as a whole, while perMain stays 4.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, CeilDiv(count, perMain));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, CeilDiv(count, perMain));
    }
    Vec2 required(actualX * cellSize.x + (actualX - 1) * spacing.x,
                  actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vec2 size = own->Size();
    float align = AlignmentOnAxis(childAlignment, axis);
    float start =
        PaddingStart(padding, axis) + (size[axis] - (required[axis] + PaddingTotal(padding, axis))) * align;
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == StartAxis::Horizontal) {
            // With 4 per line, index 5 lands at x 1, y 1; filling from the right in a block 4 wide
            // moves it to x 2.
            x = i % perMain;
            y = i / perMain;
        } else {
            x = i / perMain;
            y = i % perMain;
        }
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        int cell = axis == 0 ? x : y;
        SetChildAlongAxis(*children[i], axis, start + (cellSize[axis] + spacing[axis]) * cell,
                          cellSize[axis]);
    }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rect = GetObject().GetComponent<RectTransform>();
    if (!rect) return;
    LayoutSizes s = LayoutSizesOf(*rect, axis);
    float size = mode == FitMode::MinSize ? s.min : s.preferred;
    if (rect->Size()[axis] != size)
        rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

// ---------------------------------------------------------------- the pass

namespace {
// Works from parent to child, because a group reads its own rectangle's size, which the parent may
// just have set. An object without a RectTransform still passes the walk on; an inactive one ends
// it there.
void LayoutAxis(SceneObject& o, int axis) {
    if (!o.ActiveInHierarchy()) return;
    if (RectTransform* rect = o.GetComponent<RectTransform>()) {
        rect->Apply();
        // Most rectangles have neither: the remembered answers spare a cast per component.
        if (o.GetComponent<ContentSizeFitter>())
            for (auto& c : o.Components())
                if (auto* f = dynamic_cast<ContentSizeFitter*>(c.get()); f && f->IsActiveAndEnabled())
                    f->Fit(axis);
        // Groups run after the fitters, so children are placed within the fitted size of this
        // axis.
        if (o.GetComponent<LayoutGroup>())
            for (auto& c : o.Components())
                if (auto* g = dynamic_cast<LayoutGroup*>(c.get()); g && g->IsActiveAndEnabled())
                    g->SetChildren(axis);
    }
    for (size_t i = 0; i < o.Children().size(); ++i)
        LayoutAxis(*o.Children()[i], axis);
}
} // namespace

void LayoutTree(SceneObject& root) {
    // Tied to scope, so EndLayoutPass runs on leaving, even by an exception.
    struct Pass {
        Pass() { RectTransform::BeginLayoutPass(); }
        ~Pass() { RectTransform::EndLayoutPass(); }
    } pass;
    LayoutAxis(root, 0);
    LayoutAxis(root, 1);
}

namespace {
uint64_t g_layoutVersion = 1;
}

// Needed after a change to preferred sizes, such as a new sprite in Image. A caller can compare
// LayoutVersion with the value it kept to tell whether anything was marked since.
void MarkLayoutDirty() {
    ++g_layoutVersion;
}

uint64_t LayoutVersion() {
    return g_layoutVersion;
}

} // namespace Engine::UI
