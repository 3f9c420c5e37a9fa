// Bounds: an axis-aligned box (min/max corners) that may be empty. Renderer bounds in world space
// come from a mesh's local box carried through the object's matrix; culling and the bounding-box
// helpers of the game read them.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool empty = true;

    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return Bounds{glm::min(lo, hi), glm::max(lo, hi), false}; }
    static Bounds FromCenterSize(Vec3 center, Vec3 size) {
        Vec3 e = glm::abs(size) * 0.5f;
        return Bounds{center - e, center + e, false};
    }

    bool IsEmpty() const { return empty; }
    // An empty box reads as a zero box at the origin.
    Vec3 Center() const { return empty ? Vec3(0.0f) : (min + max) * 0.5f; }
    Vec3 Size() const { return empty ? Vec3(0.0f) : max - min; }
    Vec3 Extents() const { return Size() * 0.5f; }

    void Encapsulate(Vec3 p) {
        if (empty) {
            min = max = p;
            empty = false;
            return;
        }
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& other) {
        if (other.empty) return;
        Encapsulate(other.min);
        Encapsulate(other.max);
    }
    bool Contains(Vec3 p) const {
        return !empty && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return !empty && !o.empty && min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y &&
               max.y >= o.min.y && min.z <= o.max.z && max.z >= o.min.z;
    }

    // The smallest axis-aligned box around this box carried through `m` (centre plus the
    // absolute matrix applied to the extents: exact for the eight corners).
    Bounds Transformed(const Mat4& m) const {
        if (empty) return {};
        Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
        Vec3 e = Extents();
        Vec3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::fabs(m[0][i]) * e.x + std::fabs(m[1][i]) * e.y + std::fabs(m[2][i]) * e.z;
        return Bounds{c - r, c + r, false};
    }
};

} // namespace Engine
