// Frustum: the six planes of a view-projection matrix (GL clip space, depth -1..1), for culling
// renderer bounds. A box is kept when it is not wholly outside any plane (conservative: boxes
// near a corner may be kept though unseen, never dropped though seen).
#pragma once

#include "platform/render/Bounds.h"

namespace Engine {

struct Frustum {
    Vec4 planes[6]; // xyz inward normal, w distance: inside when dot(n, p) + w >= 0

    static Frustum FromMatrix(const Mat4& viewProjection) {
        Frustum f;
        const Mat4& m = viewProjection;
        auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        f.planes[0] = r3 + r0; // left
        f.planes[1] = r3 - r0; // right
        f.planes[2] = r3 + r1; // bottom
        f.planes[3] = r3 - r1; // top
        f.planes[4] = r3 + r2; // near
        f.planes[5] = r3 - r2; // far
        for (Vec4& p : f.planes) {
            float len = glm::length(Vec3(p));
            if (len > 0) p /= len;
        }
        return f;
    }

    bool Contains(Vec3 p) const {
        for (const Vec4& pl : planes)
            if (glm::dot(Vec3(pl), p) + pl.w < 0) return false;
        return true;
    }

    bool Intersects(const Bounds& b) const {
        if (b.IsEmpty()) return false;
        for (const Vec4& pl : planes) {
            // The corner farthest along the plane's normal.
            Vec3 v(pl.x >= 0 ? b.max.x : b.min.x, pl.y >= 0 ? b.max.y : b.min.y,
                   pl.z >= 0 ? b.max.z : b.min.z);
            if (glm::dot(Vec3(pl), v) + pl.w < 0) return false;
        }
        return true;
    }
};

} // namespace Engine
