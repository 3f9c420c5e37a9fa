// SplinePath: a smooth road through a list of control points, sampled by distance.
//
// The curve is a centripetal Catmull-Rom spline (alpha 0.5) through every control point,
// including the first and the last; the missing neighbours at the two ends are mirrored
// (P[-1] = 2 P[0] - P[1], P[n] = 2 P[n-1] - P[n-2]), so the road leaves its first point and
// reaches its last one heading along the first and last legs.
//
// A "percent" is a fraction of the path's length: 0 is the first control point, 1 the last, and
// 0.5 the point half way along the road. Distances are world units. The path is built in world
// space from an arc-length table that is rebuilt on demand: Rebuild() after moving the object, or
// lazily on the next query when the object's transform or the control points changed.
// Queries are O(log n) in the table size (one binary search).
//
// A path with fewer than two distinct points has length 0; it evaluates to its only point (or
// the object's position when it has none), facing the object's forward axis.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <vector>

namespace Engine {

// One evaluated point of a path, in world space.
struct SplineSample {
    Vec3 position{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f}; // unit forward along the road
    Vec3 up{0.0f, 1.0f, 0.0f};        // the path object's up axis
    Quat rotation{1, 0, 0, 0};        // faces `direction` with `up` as up
    double percent = 0.0;
};

// The stateless maths behind SplinePath; usable without a scene (road meshes, tools, tests).
namespace SplineMath {

// One piece of the curve: it runs from p1 (u = 0) to p2 (u = 1); p0 and p3 shape it.
// Knots t0..t3 are the centripetal knot values of the four points. The piece is a cubic in u,
// kept as its polynomial a + b u + c u^2 + d u^3 so that queries cost a few multiplications.
struct Segment {
    Vec3 p0, p1, p2, p3;
    float t0 = 0, t1 = 1, t2 = 2, t3 = 3;
    Vec3 a{0.0f}, b{0.0f}, c{0.0f}, d{0.0f};
};

// A segment through p1 and p2 with the centripetal knots of the four points and its polynomial.
Segment MakeSegment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);

// Segments through `points` with mirrored end neighbours. Consecutive points closer than 1e-5
// are merged. Fewer than two distinct points give no segment.
std::vector<Segment> BuildSegments(const std::vector<Vec3>& points);
// Position and derivative (d/du) on one segment, u in [0, 1].
Vec3 SegmentPosition(const Segment& s, float u);
Vec3 SegmentDerivative(const Segment& s, float u);

// Arc length along the segments, sampled at `samplesPerSegment` equal parameter steps per
// segment. `parameter` runs over [0, segment count]; `distance` is the length from the start.
struct ArcTable {
    std::vector<double> parameter;
    std::vector<double> distance;
    double Length() const { return distance.empty() ? 0.0 : distance.back(); }
};
ArcTable BuildArcTable(const std::vector<Segment>& segments, int samplesPerSegment);

// Curve parameter in [0, segment count] and its point / derivative.
Vec3 PositionAt(const std::vector<Segment>& segments, double parameter);
Vec3 DerivativeAt(const std::vector<Segment>& segments, double parameter);
// Length of the curve over one segment's parameter range [u0, u1] (five-point Gauss-Legendre).
double SegmentLength(const Segment& s, double u0, double u1);
// Parameter whose distance from the start is `distance` (clamped to the curve); binary search in
// the table, then one Newton step on the length inside the table step.
double ParameterAtDistance(const std::vector<Segment>& segments, const ArcTable& table, double distance);

} // namespace SplineMath

class SplinePath : public Component {
public:
    // Control points in the object's own frame (designer data).
    std::vector<Vec3> points;
    // Table resolution; more samples cost memory, not query time (queries are a binary search).
    int samplesPerSegment = 32;

    static void Reflect(TypeBuilder<SplinePath>& t);

    // Replaces the control points (object frame) and rebuilds on the next query.
    void SetPoints(std::vector<Vec3> localPoints);
    // Rebuilds the world-space curve and its table now (after moving the object).
    void Rebuild();

    int PointCount() const { return static_cast<int>(points.size()); }
    // Control points in world space.
    Vec3 GetPoint(int index) const;
    std::vector<Vec3> GetPoints() const;

    // Whole length in world units.
    double Length() const;
    // Length of the road between two percents (order does not matter; both are clamped).
    double CalculateLength(double fromPercent = 0.0, double toPercent = 1.0) const;
    // The percent reached by travelling `distance` units from `fromPercent` (backwards when
    // negative), clamped to [0, 1].
    double Travel(double fromPercent, double distance) const;
    // As above; `leftOver` receives the part of `distance` beyond the end (or before the start,
    // negative), so a follower can carry an overshoot onto the next path.
    double Travel(double fromPercent, double distance, double& leftOver) const;

    SplineSample Evaluate(double percent) const;
    void Evaluate(double percent, SplineSample& out) const;
    Vec3 EvaluatePosition(double percent) const;
    // Unit forward direction of the road at `percent`.
    Vec3 EvaluateDirection(double percent) const;

private:
    void EnsureBuilt() const;
    // Fills the world-space cache; const because queries refresh it lazily.
    void BuildCache() const;
    double ParameterAtPercent(double percent) const;

    // World-space cache, rebuilt when the transform version or the points change.
    mutable std::vector<SplineMath::Segment> _segments;
    mutable SplineMath::ArcTable _table;
    mutable std::vector<Vec3> _builtPoints;
    mutable std::vector<Vec3> _worldPoints;
    mutable Vec3 _builtUp{0.0f, 1.0f, 0.0f};
    mutable Vec3 _builtForward{0.0f, 0.0f, 1.0f};
    mutable Vec3 _builtOrigin{0.0f};
    mutable uint64_t _builtTransformVersion = 0;
    mutable int _builtSamples = 0;
    mutable int _reportedSamples = 32; // last bad samplesPerSegment reported, so it is logged once
    mutable bool _built = false;
};

} // namespace Engine
