// Shapes: exact closed overlap tests (closest-point distances, box SAT) and ray casts.
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace Engine {

WorldShape WorldShape::Sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = radius;
    s.UpdateBounds();
    return s;
}

// The axes are the images of the unit vectors, so the rotation must be a unit quaternion.
// ToBoxLocal and BoxesOverlap read plain dot products against these axes as lengths, which holds
// only while they stay orthonormal.
WorldShape WorldShape::Box(Vec3 center, Vec3 halfExtents, Quat rotation) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.halfExtents = halfExtents;
    s.axes[0] = rotation * Vec3(1, 0, 0);
    s.axes[1] = rotation * Vec3(0, 1, 0);
    s.axes[2] = rotation * Vec3(0, 0, 1);
    s.UpdateBounds();
    return s;
}

// Both ends may coincide: the distance and ray code treats a zero-length core as a point, so the
// capsule then behaves as a sphere.
WorldShape WorldShape::Capsule(Vec3 a, Vec3 b, float radius) {
    WorldShape s;
    s.kind = Kind::Capsule;
    s.segmentA = a;
    s.segmentB = b;
    s.center = (a + b) * 0.5f;
    s.radius = radius;
    s.UpdateBounds();
    return s;
}

// Must run again after any change to the shape's fields, because Overlap rejects on bounds before
// any exact test and stale bounds would lose real contacts.
void WorldShape::UpdateBounds() {
    switch (kind) {
    case Kind::Sphere:
        bounds = {center - Vec3(radius), center + Vec3(radius)};
        break;
    case Kind::Capsule:
        bounds = {glm::min(segmentA, segmentB) - Vec3(radius), glm::max(segmentA, segmentB) + Vec3(radius)};
        break;
    case Kind::Box: {
        // Each axis adds its absolute share to every world direction. With half extents (1, 1, 1)
        // turned 45 degrees about z, x reaches 0.707 + 0.707 = 1.414 while z stays 1.
        Vec3 reach = glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                     glm::abs(axes[2]) * halfExtents.z;
        bounds = {center - reach, center + reach};
        break;
    }
    }
}

namespace Shapes {

namespace {

// Projecting onto orthonormal axes undoes the box's rotation without changing lengths, so
// distances measured in the local frame are valid in the world.
Vec3 ToBoxLocal(Vec3 p, const WorldShape& box) {
    Vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

// Only the part beyond a face counts on each axis, so a point inside gives 0. For p = (3, 0, 5)
// and h = (1, 1, 1) the result is 4 + 0 + 16 = 20.
float SqDistanceLocalPointBox(Vec3 p, Vec3 h) {
    float sq = 0;
    for (int i = 0; i < 3; ++i) {
        float excess = std::fabs(p[i]) - h[i];
        if (excess > 0) sq += excess * excess;
    }
    return sq;
}

} // namespace

float SqDistancePointSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A zero-length segment keeps t = 0, which avoids dividing by zero and measures to a.
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 d = p - (a + ab * t);
    return glm::dot(d, d);
}

float SqDistanceSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    // Closest points of two segments (clamped parameters s, t), after Ericson, 5.1.9.
    constexpr float Eps = 1e-12f;
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= Eps && e <= Eps) {
        // both points
    } else if (a <= Eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= Eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no unique closest pair, so s starts at 0 and the clamping of
            // t below corrects it. For (0,0,0)-(2,0,0) against (1,1,0)-(3,1,0), t comes out as
            // -0.5 and is clamped to 0, then s becomes 0.5 and the squared distance is 1.
            s = denom > Eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of the second segment, the earlier s no longer fits, so
            // it is solved again for that fixed end point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

float SqDistancePointBox(Vec3 p, const WorldShape& box) {
    return SqDistanceLocalPointBox(ToBoxLocal(p, box), box.halfExtents);
}

float SqDistanceSegmentBox(Vec3 a, Vec3 b, const WorldShape& box) {
    // In the box's frame the squared distance along the segment p(t) = pa + t d is a convex,
    // piecewise quadratic function of t whose pieces change where a coordinate crosses a face
    // plane. Minimising each piece exactly gives the exact minimum.
    Vec3 pa = ToBoxLocal(a, box);
    Vec3 d = ToBoxLocal(b, box) - pa;
    const Vec3& h = box.halfExtents;
    // Room for the two ends plus at most two face crossings on each of three axes.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        // A coordinate that doesn't change crosses no face plane, and dividing by it would be
        // invalid.
        if (d[i] == 0) continue;
        for (float plane : {-h[i], h[i]}) {
            float t = (plane - pa[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    std::sort(cuts, cuts + n);
    float best = SqDistanceLocalPointBox(pa, h);
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        // No coordinate crosses a face within a piece, so its midpoint tells which axes are
        // outside, and on which side, for the whole piece.
        float mid = (t0 + t1) * 0.5f;
        // f(t) = sum over outside axes of (pa + t d - plane)^2 = A t^2 + B t + C.
        float A = 0, B = 0;
        for (int i = 0; i < 3; ++i) {
            float c = pa[i] + mid * d[i];
            if (c >= -h[i] && c <= h[i]) continue; // inside the slab on this piece
            float off = pa[i] - (c > h[i] ? h[i] : -h[i]);
            A += d[i] * d[i];
            B += 2 * d[i] * off;
        }
        // A is 0 when nothing outside the box varies, so the distance is constant and either end
        // serves. With pa = (-3, 2, 0), d = (6, 0, 0) and h = (1, 1, 1), the piece from 1/3 to 2/3
        // is outside only in y and gives 1.
        float t = A > 0 ? std::clamp(-B / (2 * A), t0, t1) : t1;
        best = std::min(best, SqDistanceLocalPointBox(pa + d * t, h));
    }
    return best;
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    // Separating axes: the 3 + 3 face normals and the 9 edge cross products (Ericson, 4.4.1).
    // The epsilon keeps near-parallel edges from producing a false separating axis.
    constexpr float Eps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes in a's frame and t the centre offset in that frame, so all fifteen
            // tests run without further world-space vectors.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + Eps;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // The strict comparison keeps touching boxes overlapping: aligned boxes of half extent 1
        // with centres 2 apart have 2 against slightly more than 2.
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j], rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a's edge i crossed with b's edge j. It is perpendicular to both, so
            // those two extents add nothing and only the other two of each box appear.
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (!a.bounds.Overlaps(b.bounds)) return false;
    if (a.kind == K::Box && b.kind == K::Box) return BoxesOverlap(a, b);
    // Puts the box first. This recurses once at most, since two boxes were handled above.
    if (b.kind == K::Box) return Overlap(b, a);
    // From here b is a sphere or a capsule; its core is a point or a segment.
    Vec3 p = b.kind == K::Sphere ? b.center : b.segmentA;
    // A sphere becomes a zero-length segment at its centre, because the Sphere factory leaves
    // segmentA and segmentB at their defaults.
    Vec3 q = b.kind == K::Sphere ? b.center : b.segmentB;
    float rb = b.radius;
    switch (a.kind) {
    case K::Box:
        return SqDistanceSegmentBox(p, q, a) <= rb * rb;
    case K::Sphere: {
        float r = a.radius + rb;
        return SqDistancePointSegment(a.center, p, q) <= r * r;
    }
    case K::Capsule: {
        float r = a.radius + rb;
        return SqDistanceSegmentSegment(a.segmentA, a.segmentB, p, q) <= r * r;
    }
    }
    return false;
}

namespace {

// Solves t^2 + 2bt + cc = 0 for a unit dir and takes the nearer root. From the origin along x to a
// sphere at (5, 0, 0) of radius 1, b = -5 and cc = 24, so t = 5 - 1 = 4. On a miss t is left
// untouched.
bool RaySphere(Vec3 o, Vec3 dir, Vec3 c, float r, float& t) {
    Vec3 m = o - c;
    float b = glm::dot(m, dir), cc = glm::dot(m, m) - r * r;
    if (cc <= 0) {
        t = 0;
        return true;
    }
    // The origin is outside here, so a ray heading away from the centre cannot hit.
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

bool RayBox(Vec3 o, Vec3 dir, const WorldShape& box, float& t) {
    Vec3 lo = ToBoxLocal(o, box);
    Vec3 ld(glm::dot(dir, box.axes[0]), glm::dot(dir, box.axes[1]), glm::dot(dir, box.axes[2]));
    // Starting tmin at 0 makes an origin inside the box report 0 and rejects a box behind the ray,
    // whose tmax is negative.
    float tmin = 0, tmax = INFINITY;
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        // A ray parallel to this slab never crosses its planes: it misses if it starts outside
        // them, otherwise the axis sets no limit.
        if (std::fabs(ld[i]) < 1e-12f) {
            if (lo[i] < -h || lo[i] > h) return false;
            continue;
        }
        float t1 = (-h - lo[i]) / ld[i], t2 = (h - lo[i]) / ld[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

bool RayCapsule(Vec3 o, Vec3 dir, const WorldShape& c, float& t) {
    float r = c.radius;
    // Handled first, so that the cap and side tests below may assume an origin outside the
    // capsule.
    if (SqDistancePointSegment(o, c.segmentA, c.segmentB) <= r * r) {
        t = 0;
        return true;
    }
    bool hit = false;
    float best = INFINITY, ti = 0;
    if (RaySphere(o, dir, c.segmentA, r, ti)) hit = true, best = std::min(best, ti);
    if (RaySphere(o, dir, c.segmentB, r, ti)) hit = true, best = std::min(best, ti);
    // The side of the cylinder between the two caps.
    Vec3 axis = c.segmentB - c.segmentA;
    float len2 = glm::dot(axis, axis);
    if (len2 > 0) {
        Vec3 m = o - c.segmentA;
        // Removing the parts along the axis turns the side test into a ray against a circle of
        // radius r.
        Vec3 dPerp = dir - axis * (glm::dot(dir, axis) / len2);
        Vec3 mPerp = m - axis * (glm::dot(m, axis) / len2);
        float qa = glm::dot(dPerp, dPerp), qb = 2 * glm::dot(dPerp, mPerp),
              qc = glm::dot(mPerp, mPerp) - r * r;
        float disc = qb * qb - 4 * qa * qc;
        // A ray along the axis has qa = 0 and can only enter through an end sphere, already tested
        // above.
        if (qa > 0 && disc >= 0) {
            float tc = (-qb - std::sqrt(disc)) / (2 * qa);
            float along = glm::dot(m + dir * tc, axis) / len2;
            // The infinite cylinder counts only between the core's ends. A negative tc means the
            // origin is already past that crossing, and any entry ahead is then through an end
            // sphere.
            if (tc >= 0 && along >= 0 && along <= 1) hit = true, best = std::min(best, tc);
        }
    }
    t = best;
    return hit;
}

} // namespace

bool Raycast(const WorldShape& shape, Vec3 origin, Vec3 direction, float maxDistance, float& distance) {
    float t = 0;
    bool hit = false;
    switch (shape.kind) {
    case WorldShape::Kind::Sphere:
        hit = RaySphere(origin, direction, shape.center, shape.radius, t);
        break;
    case WorldShape::Kind::Box:
        hit = RayBox(origin, direction, shape, t);
        break;
    case WorldShape::Kind::Capsule:
        hit = RayCapsule(origin, direction, shape, t);
        break;
    }
    // A hit exactly at maxDistance counts. The distance argument is written only on success.
    if (!hit || t > maxDistance) return false;
    distance = t;
    return true;
}

} // namespace Shapes

} // namespace Engine
