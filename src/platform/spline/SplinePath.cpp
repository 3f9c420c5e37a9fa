// SplinePath: centripetal Catmull-Rom maths, the arc-length table and the path component.
#include "platform/spline/SplinePath.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Engine {

namespace SplineMath {

namespace {

// Turns control points into a curve that can be queried by distance travelled. A build moves the
// points into world space, fits one cubic to each leg between distinct neighbours, and integrates
// the cubics' speed into a table of running lengths. A query checks that this cache still matches
// the object and its points, then goes from percent to distance, through the table to a curve
// parameter, and from there to a position or direction. The maths functions keep no state; the
// component owns the cache and must refresh it before reading it.
constexpr float kMergeDistance = 1e-5f;

// Centripetal parameterisation: knot spacing is the square root of the chord length. It keeps
// the curve free of cusps and self-intersections inside a segment, which uniform Catmull-Rom
// can produce on sharp bends.
float NextKnot(float t, const Vec3& a, const Vec3& b) {
    // A chord of 4 units advances the knot by 2. The floor gives coincident points a small gap
    // too, because MakeSegment divides by the knot differences.
    return t + std::sqrt(std::max(glm::length(b - a), kMergeDistance));
}

// Five-point Gauss-Legendre nodes and weights on [-1, 1]; exact for polynomials up to degree 9,
// far more than the speed of one table step needs.
constexpr double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
constexpr double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};

// Segment index and local u for a parameter in [0, count].
int SplitParameter(double parameter, size_t count, double& local) {
    double clamped = std::clamp(parameter, 0.0, static_cast<double>(count));
    // The end of the curve belongs to the last segment: with count 3, parameter 3.0 gives index 2
    // and local 1.0, while 2.0 gives index 2 and local 0. A count of 0 would give index -1, so
    // callers return early without segments.
    int index = std::min(static_cast<int>(clamped), static_cast<int>(count) - 1);
    local = clamped - index;
    return index;
}

} // namespace

Segment MakeSegment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    Segment s;
    s.p0 = p0;
    s.p1 = p1;
    s.p2 = p2;
    s.p3 = p3;
    s.t0 = 0.0f;
    s.t1 = NextKnot(s.t0, p0, p1);
    s.t2 = NextKnot(s.t1, p1, p2);
    s.t3 = NextKnot(s.t2, p2, p3);
    // Tangents at p1 and p2 of the non-uniform Catmull-Rom curve, scaled to u in [0, 1], then
    // the cubic Hermite polynomial through p1 and p2 with those tangents.
    float d0 = s.t1 - s.t0, d1 = s.t2 - s.t1, d2 = s.t3 - s.t2;
    Vec3 m1 = d1 * ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1);
    Vec3 m2 = d1 * ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2);
    s.a = p1;
    s.b = m1;
    // c and d are chosen so that u = 1 lands on p2 with derivative m2, just as u = 0 gives p1 with
    // derivative m1.
    s.c = 3.0f * (p2 - p1) - 2.0f * m1 - m2;
    s.d = 2.0f * (p1 - p2) + m1 + m2;
    return s;
}

std::vector<Segment> BuildSegments(const std::vector<Vec3>& points) {
    std::vector<Vec3> p;
    p.reserve(points.size());
    // Each point is measured against the last one kept, not the last one read, so a run of tiny
    // steps still adds a point once it has moved far enough.
    for (const Vec3& point : points)
        if (p.empty() || glm::length(point - p.back()) >= kMergeDistance) p.push_back(point);
    std::vector<Segment> segments;
    if (p.size() < 2) return segments;
    // Mirrored end neighbours: the curve starts along the first leg and ends along the last.
    Vec3 before = 2.0f * p.front() - p[1];
    Vec3 after = 2.0f * p.back() - p[p.size() - 2];
    segments.reserve(p.size() - 1);
    for (size_t i = 0; i + 1 < p.size(); ++i)
        segments.push_back(
            MakeSegment(i == 0 ? before : p[i - 1], p[i], p[i + 1], i + 2 < p.size() ? p[i + 2] : after));
    return segments;
}

Vec3 SegmentPosition(const Segment& s, float u) {
    return s.a + u * (s.b + u * (s.c + u * s.d));
}

Vec3 SegmentDerivative(const Segment& s, float u) {
    return s.b + u * (2.0f * s.c + u * 3.0f * s.d);
}

// Maps the nodes onto [u0, u1] and sums the speed there. From 0.25 to 0.5 half is 0.125, and the
// weights add up to 2, so a constant speed of 8 gives 8 * 2 * 0.125 = 2.
double SegmentLength(const Segment& s, double u0, double u1) {
    double half = 0.5 * (u1 - u0);
    double mid = 0.5 * (u0 + u1);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
        sum += kGaussWeights[i] *
               glm::length(SegmentDerivative(s, static_cast<float>(mid + half * kGaussNodes[i])));
    return sum * half;
}

// Each step adds one row after the starting zero, so 2 segments at 32 steps give 65 rows.
// Distances never decrease, which the binary search in ParameterAtDistance relies on. Without
// segments one row and length 0 remain.
ArcTable BuildArcTable(const std::vector<Segment>& segments, int samplesPerSegment) {
    ArcTable table;
    int steps = std::max(1, samplesPerSegment);
    table.parameter.reserve(segments.size() * steps + 1);
    table.distance.reserve(segments.size() * steps + 1);
    table.parameter.push_back(0.0);
    table.distance.push_back(0.0);
    double total = 0.0;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (int j = 0; j < steps; ++j) {
            double u0 = static_cast<double>(j) / steps;
            double u1 = static_cast<double>(j + 1) / steps;
            total += SegmentLength(segments[i], u0, u1);
            table.parameter.push_back(static_cast<double>(i) + u1);
            table.distance.push_back(total);
        }
    }
    return table;
}

Vec3 PositionAt(const std::vector<Segment>& segments, double parameter) {
    if (segments.empty()) return Vec3(0.0f);
    double local;
    int i = SplitParameter(parameter, segments.size(), local);
    return SegmentPosition(segments[i], static_cast<float>(local));
}

Vec3 DerivativeAt(const std::vector<Segment>& segments, double parameter) {
    if (segments.empty()) return Vec3(0.0f);
    double local;
    int i = SplitParameter(parameter, segments.size(), local);
    return SegmentDerivative(segments[i], static_cast<float>(local));
}

double ParameterAtDistance(const std::vector<Segment>& segments, const ArcTable& table, double distance) {
    if (segments.empty() || table.distance.size() < 2) return 0.0;
    double d = std::clamp(distance, 0.0, table.Length());
    // First entry beyond d; the step [k, k + 1] holds it.
    auto it = std::upper_bound(table.distance.begin(), table.distance.end(), d);
    size_t k = it == table.distance.begin() ? 0 : static_cast<size_t>(it - table.distance.begin()) - 1;
    // At the full length the search runs off the end; the cap selects the last step, so k + 1
    // stays a valid row.
    k = std::min(k, table.distance.size() - 2);
    double d0 = table.distance[k], d1 = table.distance[k + 1];
    double p0 = table.parameter[k], p1 = table.parameter[k + 1];
    if (d1 - d0 <= 1e-12) return p0;
    double p = p0 + (d - d0) / (d1 - d0) * (p1 - p0);
    // A Newton step on the length inside this table step; both ends of the step share a
    // segment, so the local parameter stays in that segment.
    double local0;
    // The midpoint picks the segment because a step may end on a whole number: for 1.75 to 2.0 it
    // is 1.875, in segment 1, whereas 2.0 could select segment 2.
    int seg = SplitParameter(0.5 * (p0 + p1), segments.size(), local0);
    double stepStart = p0 - seg;
    double stepEnd = p1 - seg;
    double local = p - seg;
    // Positive when the guess lies too far along. Dividing by the speed turns this length into a
    // parameter shift: 0.02 units at speed 4 moves back 0.005. At almost no speed the interpolated
    // guess stands.
    double error = d0 + SegmentLength(segments[seg], stepStart, local) - d;
    double speed = glm::length(SegmentDerivative(segments[seg], static_cast<float>(local)));
    if (speed > 1e-9) local = std::clamp(local - error / speed, stepStart, stepEnd);
    return seg + local;
}

} // namespace SplineMath

void SplinePath::Reflect(TypeBuilder<SplinePath>& t) {
    t.Field("points", &SplinePath::points).Field("samplesPerSegment", &SplinePath::samplesPerSegment);
    t.Action("Rebuild", &SplinePath::Rebuild);
}

void SplinePath::SetPoints(std::vector<Vec3> localPoints) {
    points = std::move(localPoints);
    _built = false;
}

void SplinePath::Rebuild() {
    BuildCache();
}

void SplinePath::BuildCache() const {
    const SceneObject& object = GetObject();
    int samples = samplesPerSegment;
    if (samples < 1 || samples > 1024) {
        // Logs a bad value once, until a different bad one is seen; a valid value in between does
        // not reset this.
        if (_reportedSamples != samples)
            Log::Error("SplinePath '" + object.Path() + "': samplesPerSegment " + std::to_string(samples) +
                       " is outside 1..1024; using 32");
        _reportedSamples = samples;
        samples = 32;
    }
    _worldPoints.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        _worldPoints[i] = object.TransformPoint(points[i]);
    // Built from world points, so lengths include the object's scale. _worldPoints keeps the
    // duplicates that the segments merge, so its indices match the control points.
    _segments = SplineMath::BuildSegments(_worldPoints);
    _table = SplineMath::BuildArcTable(_segments, samples);
    _builtUp = object.Up();
    _builtForward = object.Forward();
    _builtOrigin = object.Position();
    _builtPoints = points;
    // Stores the field as set, not the fallback 32; otherwise EnsureBuilt would see a mismatch and
    // rebuild on each query while the value is bad.
    _builtSamples = samplesPerSegment;
    _builtTransformVersion = object.TransformVersion();
    _built = true;
}

// Comparing contents also catches edits made straight to the public fields, without SetPoints. An
// empty list skips memcmp, whose pointers could then be null.
void SplinePath::EnsureBuilt() const {
    const SceneObject& object = GetObject();
    // The edit check is a byte compare of the few control points; table size does not matter.
    if (_built && _builtTransformVersion == object.TransformVersion() && _builtSamples == samplesPerSegment &&
        _builtPoints.size() == points.size() &&
        (points.empty() ||
         std::memcmp(_builtPoints.data(), points.data(), points.size() * sizeof(Vec3)) == 0))
        return;
    BuildCache();
}

Vec3 SplinePath::GetPoint(int index) const {
    EnsureBuilt();
    if (index < 0 || index >= static_cast<int>(_worldPoints.size())) return _builtOrigin;
    return _worldPoints[index];
}

std::vector<Vec3> SplinePath::GetPoints() const {
    EnsureBuilt();
    return _worldPoints;
}

double SplinePath::Length() const {
    EnsureBuilt();
    return _table.Length();
}

double SplinePath::CalculateLength(double fromPercent, double toPercent) const {
    double a = std::clamp(fromPercent, 0.0, 1.0);
    double b = std::clamp(toPercent, 0.0, 1.0);
    return std::fabs(b - a) * Length();
}

double SplinePath::Travel(double fromPercent, double distance) const {
    double leftOver;
    return Travel(fromPercent, distance, leftOver);
}

// With length 40, going 10 units from 0.9 reaches 46: the result is 1 and leftOver is 6. Going -10
// from 0.1 gives 0 and -6. A path without length returns the clamped start and hands back the
// whole distance.
double SplinePath::Travel(double fromPercent, double distance, double& leftOver) const {
    double length = Length();
    double from = std::clamp(fromPercent, 0.0, 1.0);
    if (length <= 0.0) {
        leftOver = distance;
        return from;
    }
    double reached = from * length + distance;
    if (reached >= length) {
        leftOver = reached - length;
        return 1.0;
    }
    if (reached <= 0.0) {
        leftOver = reached;
        return 0.0;
    }
    leftOver = 0.0;
    return reached / length;
}

// Does not refresh the cache itself, so callers run EnsureBuilt first.
double SplinePath::ParameterAtPercent(double percent) const {
    double p = std::clamp(percent, 0.0, 1.0);
    return SplineMath::ParameterAtDistance(_segments, _table, p * _table.Length());
}

void SplinePath::Evaluate(double percent, SplineSample& out) const {
    EnsureBuilt();
    out.percent = std::clamp(percent, 0.0, 1.0);
    out.up = _builtUp;
    if (_segments.empty()) {
        out.position = _worldPoints.empty() ? _builtOrigin : _worldPoints.front();
        out.direction = _builtForward;
    } else {
        double parameter = ParameterAtPercent(out.percent);
        out.position = SplineMath::PositionAt(_segments, parameter);
        Vec3 derivative = SplineMath::DerivativeAt(_segments, parameter);
        float speed = glm::length(derivative);
        if (speed > 1e-6f) {
            out.direction = derivative / speed;
        } else {
            // A stationary point of the parameterisation: fall back to the segment's chord.
            int i = std::min(static_cast<int>(parameter), static_cast<int>(_segments.size()) - 1);
            // BuildSegments kept p1 and p2 at least the merge distance apart, so the chord has a
            // direction. The index is capped because the parameter equals the segment count at the
            // very end.
            out.direction = glm::normalize(_segments[i].p2 - _segments[i].p1);
        }
    }
    out.rotation = LookRotation(out.direction, out.up);
}

SplineSample SplinePath::Evaluate(double percent) const {
    SplineSample sample;
    Evaluate(percent, sample);
    return sample;
}

// Skips the direction and rotation work of Evaluate but gives the same position.
Vec3 SplinePath::EvaluatePosition(double percent) const {
    EnsureBuilt();
    if (_segments.empty()) return _worldPoints.empty() ? _builtOrigin : _worldPoints.front();
    return SplineMath::PositionAt(_segments, ParameterAtPercent(percent));
}

Vec3 SplinePath::EvaluateDirection(double percent) const {
    SplineSample sample;
    Evaluate(percent, sample);
    return sample.direction;
}

TR_COMPONENT(Engine::SplinePath, "SplinePath")

} // namespace Engine
