// Exact overlap tests of world shapes, against hand-made cases and dense sampling.
#include "platform/physics/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Engine;

namespace {

// Checks the overlap, distance and raycast functions of Shapes in two ways. Tables of named cases
// feed parameterised tests, many with sizes set just either side of contact. Seeded random
// segments and boxes are then compared with a brute-force minimum over sampled points, which needs
// only the simpler point distances to be right.
Quat Yaw(float degrees) {
    return EulerToQuat({0, degrees, 0});
}

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct OverlapCase {
    const char* name;
    // Boxes are given by centre and half extents: {1, 1, 1} about the origin spans -1 to 1 on each
    // axis.
    WorldShape a, b;
    bool overlap;
};

// GoogleTest finds this by argument type and prints the name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Each pair is asked in both orders, as the answer must not depend on which shape comes first.
TEST_P(ShapeOverlap, IsExactAndSymmetric) {
    const auto& c = GetParam();
    EXPECT_EQ(Shapes::Overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(Shapes::Overlap(c.b, c.a), c.overlap);
}

const float S2 = std::sqrt(2.0f);
using WS = WorldShape;

// Touching counts as overlap, so spheres of radius 1 at distance 2 meet. Near misses are close on
// purpose: the sphere at (1.6, 1.6) is 0.6 * sqrt(2) = 0.849 from the corner (1, 1), just over its
// radius 0.8, while the one at (1.5, 1.5) is 0.707 away, under 0.72. The crossed capsules have
// radii summing to 0.6 and cores 0.55 or 0.65 apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOverlap,
    ::testing::Values(
        OverlapCase{"SpheresTouching", WS::Sphere({0, 0, 0}, 1), WS::Sphere({2, 0, 0}, 1), true},
        OverlapCase{"SpheresApart", WS::Sphere({0, 0, 0}, 1), WS::Sphere({2.001f, 0, 0}, 1), false},
        // The sphere sits off the box's corner: inside the bounds of both, outside the box.
        OverlapCase{"SphereNearBoxCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Sphere({1.6f, 1.6f, 0}, 0.8f), false},
        OverlapCase{"SphereOnBoxCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Sphere({1.5f, 1.5f, 0}, 0.72f), true},
        // A box turned 45° about y fills |x + z| <= sqrt(2), |x - z| <= sqrt(2); these spheres sit
        // inside its bounds, near and beyond the slanted face.
        OverlapCase{"TurnedBoxReachesSphere", WS::Box({0, 0, 0}, {1, 1, 1}, Yaw(45)),
                    WS::Sphere({0.9f, 0, 0.9f}, 0.3f), true},
        OverlapCase{"TurnedBoxMissesSphere", WS::Box({0, 0, 0}, {1, 1, 1}, Yaw(45)),
                    WS::Sphere({1.3f, 0, 1.3f}, 0.3f), false},
        OverlapCase{"BoxesFaceToFace", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Box({2, 0.5f, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)), true},
        // A turned box's face against the other's corner: the bounds overlap either way.
        OverlapCase{"TurnedBoxOffCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Box({1.9f, 0, 1.9f}, {1, 1, 1}, Yaw(45)), false},
        OverlapCase{"TurnedBoxOnCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Box({1.6f, 0, 1.6f}, {1, 1, 1}, Yaw(45)), true},
        OverlapCase{"CapsuleSideOnSphere", WS::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    WS::Sphere({1, 0.3f, 0}, 0.5f), true},
        OverlapCase{"CapsuleCapMissesSphere", WS::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    WS::Sphere({0.8f, 1.8f, 0}, 0.5f), false},
        OverlapCase{"CapsulesCrossed", WS::Capsule({-2, 0, 0}, {2, 0, 0}, 0.3f),
                    WS::Capsule({0, 0.55f, -2}, {0, 0.55f, 2}, 0.3f), true},
        OverlapCase{"CapsulesCrossedApart", WS::Capsule({-2, 0, 0}, {2, 0, 0}, 0.3f),
                    WS::Capsule({0, 0.65f, -2}, {0, 0.65f, 2}, 0.3f), false},
        OverlapCase{"CapsulesParallel", WS::Capsule({0, 0, 0}, {0, 0, 5}, 0.5f),
                    WS::Capsule({0.9f, 0, 2}, {0.9f, 0, 9}, 0.5f), true},
        // A capsule along x + z = 2.6 passes the box's corner (1, 1) at 0.6 / sqrt(2) = 0.424; both
        // of its ends are far from the box.
        OverlapCase{"CapsuleGrazesBoxCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Capsule({2.8f, 0, -0.2f}, {-0.2f, 0, 2.8f}, 0.45f), true},
        OverlapCase{"CapsulePassesBoxCorner", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)),
                    WS::Capsule({2.8f, 0, -0.2f}, {-0.2f, 0, 2.8f}, 0.4f), false},
        OverlapCase{"CapsuleInsideBox", WS::Box({0, 0, 0}, {3, 3, 3}, Yaw(30)),
                    WS::Capsule({0, -1, 0}, {0, 1, 0}, 0.2f), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two boxes crossed edge to edge, one turned about x, one about z: no face normal separates them
// until far apart, only the cross product of the two edges (the y axis) does.
TEST(ShapeOverlapBoxes, EdgeCrossEdgeAxisSeparates) {
    WorldShape a = WorldShape::Box({0, 0, 0}, {1, 1, 1}, EulerToQuat({45, 0, 0}));
    // Each box points an edge at the other, sqrt(2) from its centre, so they meet at y = 2 *
    // sqrt(2) = 2.828. At 2.878 the centres are 2.03 apart along a slanted face normal of the
    // first box, but the half widths there sum to 1 + 1.71, so that axis shows no gap.
    for (auto [y, overlap] : {std::pair{2 * S2 + 0.05f, false}, std::pair{2 * S2 - 0.05f, true}}) {
        WorldShape b = WorldShape::Box({0, y, 0}, {1, 1, 1}, EulerToQuat({0, 0, 45}));
        EXPECT_EQ(Shapes::BoxesOverlap(a, b), overlap) << y;
        EXPECT_EQ(Shapes::BoxesOverlap(b, a), overlap) << y;
    }
}

// Squared distance from a segment to a box by dense sampling (an upper bound of the true minimum).
float SampledSegmentBox(Vec3 a, Vec3 b, const WorldShape& box) {
    float best = INFINITY;
    // Counting to 4000 inclusive samples both ends of the segment, where the minimum often lies.
    for (int k = 0; k <= 4000; ++k)
        best = std::min(best, Shapes::SqDistancePointBox(a + (b - a) * (k / 4000.0f), box));
    return best;
}

TEST(ShapeDistance, SegmentToBoxMatchesDenseSampling) {
    std::mt19937 rng(42);
    // Extents start at 0.1 so that no box is flat; angles are in degrees.
    std::uniform_real_distribution<float> pos(-4, 4), ext(0.1f, 2), ang(0, 360);
    for (int n = 0; n < 300; ++n) {
        // C++ fixes no order for evaluating function arguments, so case n may hold other shapes
        // under another compiler. The checks hold for whatever is drawn.
        WorldShape box = WorldShape::Box({pos(rng), pos(rng), pos(rng)}, {ext(rng), ext(rng), ext(rng)},
                                         EulerToQuat({ang(rng), ang(rng), ang(rng)}));
        Vec3 a(pos(rng), pos(rng), pos(rng)), b(pos(rng), pos(rng), pos(rng));
        float exact = Shapes::SqDistanceSegmentBox(a, b, box);
        float sampled = SampledSegmentBox(a, b, box);
        // Samples lie on the segment, so none can be nearer than the true minimum; a larger exact
        // value has missed a closer point. The margin covers float rounding.
        EXPECT_LE(exact, sampled + 1e-4f) << n;
        // This catches a result that is too small. A segment is at most 8 * sqrt(3) = 13.9 long,
        // so a sample lies within 0.0018 of the nearest point, well under the tolerance.
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 5e-3f) << n;
    }
}

TEST(ShapeDistance, SegmentToSegmentMatchesDenseSampling) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3, 3);
    for (int n = 0; n < 200; ++n) {
        Vec3 p1(pos(rng), pos(rng), pos(rng)), q1(pos(rng), pos(rng), pos(rng));
        // Every tenth case shrinks the second segment to a point, where a division by its squared
        // length would be by zero.
        Vec3 p2(pos(rng), pos(rng), pos(rng)), q2 = n % 10 == 0 ? p2 : Vec3(pos(rng), pos(rng), pos(rng));
        float exact = Shapes::SqDistanceSegmentSegment(p1, q1, p2, q2);
        float sampled = INFINITY;
        // Only the first segment is sampled; the point-to-segment distance covers the second.
        // Steps are at most 10.4 / 600 = 0.017, hence the wider tolerance below.
        for (int k = 0; k <= 600; ++k)
            sampled =
                std::min(sampled, Shapes::SqDistancePointSegment(p1 + (q1 - p1) * (k / 600.0f), p2, q2));
        EXPECT_LE(exact, sampled + 1e-4f) << n;
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 2e-2f) << n;
    }
}

struct RayCase {
    const char* name;
    WorldShape shape;
    Vec3 origin, direction;
    bool hit;
    // Compared only when a hit is expected.
    float distance;
};

void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeRaycast : public ::testing::TestWithParam<RayCase> {};

TEST_P(ShapeRaycast, FindsTheFirstSurface) {
    const auto& c = GetParam();
    // No case expects a negative distance, so a hit that leaves this unwritten fails the
    // comparison.
    float d = -1;
    // The direction is normalised so that both the range of 100 and the result are in world units.
    ASSERT_EQ(Shapes::Raycast(c.shape, c.origin, glm::normalize(c.direction), 100, d), c.hit);
    if (c.hit) {
        EXPECT_NEAR(d, c.distance, 1e-4f);
    }
}

// The turned box meets the ray with an edge, at 10 - sqrt(2) = 8.586. A ray starting inside a box
// reports 0, not the 0.5 to the way out. The last capsule begins at 499, beyond the range of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeRaycast,
    ::testing::Values(
        RayCase{"Sphere", WS::Sphere({0, 0, 10}, 2), {0, 0, 0}, {0, 0, 1}, true, 8},
        RayCase{"SphereBehind", WS::Sphere({0, 0, -10}, 2), {0, 0, 0}, {0, 0, 1}, false, 0},
        RayCase{"TurnedBox", WS::Box({0, 0, 10}, {1, 1, 1}, Yaw(45)), {0, 0, 0}, {0, 0, 1}, true, 10 - S2},
        RayCase{
            "BoxMissed", WS::Box({0, 3, 10}, {1, 1, 1}, Quat(1, 0, 0, 0)), {0, 0, 0}, {0, 0, 1}, false, 0},
        RayCase{
            "InsideBox", WS::Box({0, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0)), {0.5f, 0, 0}, {1, 0, 0}, true, 0},
        RayCase{"CapsuleSide", WS::Capsule({0, -2, 5}, {0, 2, 5}, 1), {0, 0, 0}, {0, 0, 1}, true, 4},
        RayCase{"CapsuleCap", WS::Capsule({0, 0, 5}, {0, 0, 8}, 1), {0, 0, 0}, {0, 0, 1}, true, 4},
        RayCase{
            "CapsuleBeyondRange", WS::Capsule({0, 0, 500}, {0, 0, 508}, 1), {0, 0, 0}, {0, 0, 1}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
