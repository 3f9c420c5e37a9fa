// UiTypes: small value types the widgets share: alignment inside a rectangle, padding, and the
// reflected forms content uses for them.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace Engine::UI {

// Where content sits inside a rectangle (text, layout group children).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
TR_ENUM(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
        {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

// 0, 0.5 or 1 across (x) and up (y) for an anchor: UpperLeft is (0, 1), LowerRight (1, 0).
inline Vec2 AnchorFraction(TextAnchor a) {
    int i = static_cast<int>(a);
    if (i < 0 || i > 8) return {0.5f, 0.5f};
    return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

// Padding inside a rectangle, in canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
    static void Reflect(TypeBuilder<RectOffset>& t) {
        t.Field("left", &RectOffset::left)
            .Field("right", &RectOffset::right)
            .Field("top", &RectOffset::top)
            .Field("bottom", &RectOffset::bottom);
    }
};

// An axis-aligned rectangle in some local space: min corner and size.
struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace Engine::UI
