// Shapes: world-space trigger shapes and their exact overlap tests, free of scene types.
//
// Boxes are oriented (centre, three unit axes, half extents); capsules are a segment swept by a
// radius; spheres a centre and a radius. Overlap is closed: shapes that only touch overlap.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Sphere;
    Vec3 center{0.0f};                                // box and sphere centre, capsule midpoint
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // box axes (orthonormal)
    Vec3 halfExtents{0.0f};                           // box
    float radius = 0;                                 // sphere, capsule
    Vec3 segmentA{0.0f}, segmentB{0.0f};              // capsule core
    Aabb bounds;

    static WorldShape Sphere(Vec3 center, float radius);
    static WorldShape Box(Vec3 center, Vec3 halfExtents, Quat rotation);
    static WorldShape Capsule(Vec3 a, Vec3 b, float radius);
    // Recomputes `bounds` from the shape.
    void UpdateBounds();
};

namespace Shapes {

bool Overlap(const WorldShape& a, const WorldShape& b);

// Squared distances (0 inside).
float SqDistancePointSegment(Vec3 p, Vec3 a, Vec3 b);
float SqDistanceSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
float SqDistancePointBox(Vec3 p, const WorldShape& box);
float SqDistanceSegmentBox(Vec3 a, Vec3 b, const WorldShape& box);
// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b);

// Distance along a unit direction to the first hit within maxDistance; 0 when the origin is inside.
bool Raycast(const WorldShape& shape, Vec3 origin, Vec3 direction, float maxDistance, float& distance);

} // namespace Shapes

} // namespace Engine
