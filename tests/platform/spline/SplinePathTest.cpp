// Spline path: the curve passes through its points, is sampled by distance accurately, follows
// its object's transform and copes with degenerate point lists.
#include "platform/spline/SplinePath.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <cmath>

using namespace Engine;

namespace {

// Tests the spline code at two levels. The free SplineMath functions are compared with an
// independent construction of the same curve, while the component tests build a road object
// through MakePath and query it by percent, where 0 is the start and 1 the end. Distances are
// judged against a dense polyline, so an error in the path's own length table cannot hide behind
// itself. Points are stored local to the object and evaluated positions come back in world space,
// so expected values go through the object's transform wherever it has a pose.
void ExpectVecNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A curved road of about 100 units: S-bends with uneven spacing between points.
std::vector<Vec3> CurvedRoad() {
    // The straight legs add up to about 98.5, and a curve through the points can only be longer,
    // which leaves room for the 99.0 sample below. The y values are all zero, and the check that
    // up stays up relies on that flatness.
    return {{0, 0, 0},   {0, 0, 12}, {6, 0, 24},  {14, 0, 30}, {18, 0, 40},
            {12, 0, 52}, {2, 0, 60}, {-4, 0, 72}, {0, 0, 84}};
}

// Dense polyline of the whole curve, with the distance from the start at every vertex; the
// reference the table is measured against.
struct Polyline {
    std::vector<Vec3> points;
    std::vector<double> distance;
    // PositionAt takes the segment index plus the fraction inside it, so i / stepsPerSegment walks
    // the whole curve. Eight segments give 160001 vertices about 0.0006 units apart, finer than
    // the 1e-3 tolerance. The sum is a double because that many tiny float additions would drift.
    explicit Polyline(const std::vector<SplineMath::Segment>& segments, int stepsPerSegment = 20000) {
        int total = static_cast<int>(segments.size()) * stepsPerSegment;
        double sum = 0;
        for (int i = 0; i <= total; ++i) {
            Vec3 p = SplineMath::PositionAt(segments, static_cast<double>(i) / stepsPerSegment);
            if (!points.empty()) sum += glm::length(glm::dvec3(p) - glm::dvec3(points.back()));
            points.push_back(p);
            distance.push_back(sum);
        }
    }
    // Finds the nearest vertex by a full scan and returns its distance along the curve, so the
    // answer is only as fine as the vertex spacing. It suits curves that stay clear of themselves;
    // at a crossing, two distances would match one position.
    double DistanceOf(Vec3 p) const {
        size_t best = 0;
        float bestD = 1e30f;
        for (size_t i = 0; i < points.size(); ++i) {
            float d = glm::length(points[i] - p);
            if (d < bestD) bestD = d, best = i;
        }
        return distance[best];
    }
};

class SplinePathTest : public Testing::SceneTest {
protected:
    // Each call creates a new object, so one test can hold several paths. The points are local to
    // the pose given here, and the returned reference belongs to the component on that object.
    SplinePath& MakePath(std::vector<Vec3> points, Vec3 position = Vec3(0), Vec3 euler = Vec3(0)) {
        SceneObject& o = scene->CreateObject("Road");
        o.SetLocalPosition(position);
        o.SetLocalEulerAngles(euler);
        auto& path = o.AddComponent<SplinePath>();
        path.SetPoints(std::move(points));
        return path;
    }
};

// Centripetal Catmull-Rom by the Barry-Goldman pyramid of linear blends over the knots, an
// independent form of the same curve: a wrong knot spacing or tangent in the segment's
// polynomial shows here.
Vec3 Pyramid(const Vec3 (&p)[4], float u) {
    // Knot gaps are the square roots of the chord lengths, which is what makes the curve
    // centripetal. Neighbouring points must differ, or a gap becomes zero and blend divides by it.
    float t[4] = {0, 0, 0, 0};
    for (int i = 1; i < 4; ++i)
        t[i] = t[i - 1] + std::sqrt(glm::length(p[i] - p[i - 1]));
    // Maps u from 0..1 onto the middle knot span, the part between p[1] and p[2]. At u = 0, x
    // equals t[1], so a1, a2, b1 and the result all come out as p[1].
    float x = t[1] + (t[2] - t[1]) * u;
    // Gives a at x = ta and b at x = tb, and extrapolates outside that span. The first level needs
    // this, because x lies outside the outer knot spans.
    auto blend = [&](Vec3 a, Vec3 b, float ta, float tb) {
        return ((tb - x) * a + (x - ta) * b) / (tb - ta);
    };
    Vec3 a1 = blend(p[0], p[1], t[0], t[1]), a2 = blend(p[1], p[2], t[1], t[2]),
         a3 = blend(p[2], p[3], t[2], t[3]);
    Vec3 b1 = blend(a1, a2, t[0], t[2]), b2 = blend(a2, a3, t[1], t[3]);
    return blend(b1, b2, t[1], t[2]);
}

TEST(SplineMathTest, SegmentMatchesTheBarryGoldmanPyramid) {
    // The chords are about 9.1, 4.1, 0.5 and 9.7 long. With equal chords, uniform and centripetal
    // knots would give the same curve and a wrong spacing would pass.
    std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 9}, {5, 0, 10}, {5.5f, 0, 10.2f}, {12, 0, 3}};
    auto segments = SplineMath::BuildSegments(pts);
    ASSERT_EQ(segments.size(), 4u);
    const SplineMath::Segment& s = segments[1]; // an interior segment: p0..p3 are real points
    const Vec3 quad[4] = {pts[0], pts[1], pts[2], pts[3]};
    for (float u : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f}) {
        ExpectVecNear(SplineMath::SegmentPosition(s, u), Pyramid(quad, u), 1e-4f);
        // Central difference as the reference slope. At u = 0 and 1 it samples just outside the
        // segment, which works because the pyramid is a polynomial there too. Dividing float
        // differences by 0.002 magnifies rounding, hence the looser tolerance.
        float h = 1e-3f;
        Vec3 slope = (Pyramid(quad, u + h) - Pyramid(quad, u - h)) / (2 * h);
        ExpectVecNear(SplineMath::SegmentDerivative(s, u), slope, 2e-2f);
    }
}

TEST(SplineMathTest, PassesThroughEveryPointAndMergesRepeats) {
    std::vector<Vec3> pts = {{0, 0, 0}, {0, 0, 0}, {3, 1, 4}, {3, 1, 4}, {-2, 0, 9}, {7, 2, 15}};
    auto segments = SplineMath::BuildSegments(pts);
    // Six points with two adjacent repeats leave four distinct ones, so three segments.
    // Whole-number parameters then land on the distinct points, with 3 being the end of the last
    // segment.
    ASSERT_EQ(segments.size(), 3u);
    std::vector<Vec3> distinct = {{0, 0, 0}, {3, 1, 4}, {-2, 0, 9}, {7, 2, 15}};
    for (size_t i = 0; i < distinct.size(); ++i)
        ExpectVecNear(SplineMath::PositionAt(segments, i), distinct[i], 1e-5f);
    for (double u = 0; u <= 3.0; u += 0.01) {
        Vec3 p = SplineMath::PositionAt(segments, u);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << u;
    }
}

TEST_F(SplinePathTest, TravelledDistanceMatchesTheCurveWithinAThousandth) {
    SplinePath& path = MakePath(CurvedRoad());
    // The reference is built from local points while EvaluatePosition answers in world space. They
    // can be compared directly only because this path has the default pose.
    Polyline reference(SplineMath::BuildSegments(path.GetPoints()));
    double length = path.Length();
    EXPECT_GT(length, 95.0);
    EXPECT_LT(length, 110.0);
    EXPECT_NEAR(length, reference.distance.back(), 1e-3);
    for (double d : {0.0, 0.37, 5.0, 17.25, 33.3, 50.0, 71.9, 99.0}) {
        double percent = path.Travel(0.0, d);
        // Two separate checks: CalculateLength must undo Travel, and the position reached must lie
        // at that distance on the reference polyline. The first alone would pass if both used the
        // same wrong table.
        EXPECT_NEAR(path.CalculateLength(0.0, percent), d, 1e-3) << d;
        EXPECT_NEAR(reference.DistanceOf(path.EvaluatePosition(percent)), d, 1e-3) << d;
    }
    // From a point part way along, not only from the start.
    double from = path.Travel(0.0, 20.0);
    double to = path.Travel(from, 30.0);
    EXPECT_NEAR(reference.DistanceOf(path.EvaluatePosition(to)), 50.0, 1e-3);
    // The arguments are given end first, and the length is still positive: the order of the two
    // percents does not matter.
    EXPECT_NEAR(path.CalculateLength(to, from), 30.0, 1e-3);
}

TEST_F(SplinePathTest, EndsSitOnTheFirstAndLastPointsFacingAlongTheEndLegs) {
    auto pts = CurvedRoad();
    SplinePath& path = MakePath(pts, {10, 0, -5}, {0, 90, 0});
    SceneObject& o = path.GetObject();
    ExpectVecNear(path.EvaluatePosition(0.0), o.TransformPoint(pts.front()), 1e-4f);
    ExpectVecNear(path.EvaluatePosition(1.0), o.TransformPoint(pts.back()), 1e-4f);
    ExpectVecNear(path.GetPoint(path.PointCount() - 1), path.EvaluatePosition(1.0), 1e-4f);
    // At the ends the tangent follows the straight line to the neighbouring point. The legs are
    // rotated by TransformDirection, so the object's position does not enter into them.
    Vec3 firstLeg = glm::normalize(o.TransformDirection(pts[1] - pts[0]));
    Vec3 lastLeg = glm::normalize(o.TransformDirection(pts[pts.size() - 1] - pts[pts.size() - 2]));
    ExpectVecNear(path.EvaluateDirection(0.0), firstLeg, 1e-4f);
    ExpectVecNear(path.EvaluateDirection(1.0), lastLeg, 1e-4f);
}

TEST_F(SplinePathTest, SampleRotationFacesTheRoadWithTheObjectsUp) {
    // The 10 degree roll makes the object's up differ from the world's, so a sample that used
    // world up would fail. The road rolls with the object, which keeps its directions
    // perpendicular to that up.
    SplinePath& path = MakePath(CurvedRoad(), {0, 0, 0}, {0, 0, 10});
    for (double p : {0.0, 0.3, 0.61, 1.0}) {
        SplineSample s = path.Evaluate(p);
        EXPECT_NEAR(glm::length(s.direction), 1.0f, 1e-5f);
        ExpectVecNear(s.rotation * Forward, s.direction, 1e-4f);
        ExpectVecNear(s.up, path.GetObject().Up(), 1e-5f);
        EXPECT_NEAR(glm::dot(s.rotation * Up, s.up), 1.0f, 0.02f); // flat road: up stays up
        ExpectVecNear(s.position, path.EvaluatePosition(p), 1e-5f);
    }
}

TEST_F(SplinePathTest, FollowsItsObjectWhenMovedAndWhenPointsChange) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}, {5, 0, 20}});
    // Taken before parenting, so the later check compares against a position that was already
    // evaluated once. A cached world position that ignored the parent would still return this
    // value.
    Vec3 end = path.EvaluatePosition(1.0);
    double length = path.Length();
    SceneObject& parent = scene->CreateObject("Level");
    path.GetObject().SetParent(&parent);
    parent.SetLocalPosition({0, 0, 100});
    ExpectVecNear(path.EvaluatePosition(1.0), end + Vec3(0, 0, 100), 1e-4f); // a parent's move counts too
    path.GetObject().SetLocalEulerAngles({0, -90, 0});
    ExpectVecNear(path.EvaluateDirection(0.0), Vec3(-1, 0, 0), 1e-5f);
    EXPECT_NEAR(path.Length(), length, 1e-4);
    // The points vector is public, so the path has to notice a changed list when it is next read
    // and cannot rely on SetPoints being called.
    path.points.push_back({5, 0, 30}); // edited in place, no setter
    ExpectVecNear(path.EvaluatePosition(1.0), path.GetObject().TransformPoint({5, 0, 30}), 1e-4f);
    path.SetPoints({{0, 0, 0}, {0, 0, 2}});
    EXPECT_NEAR(path.Length(), 2.0, 1e-5);
}

TEST_F(SplinePathTest, TravelClampsAndReportsTheOvershoot) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 40}});
    // On this 40 unit line, starting at 0.5 leaves 20 units either way: moving 25 stops at 1 with
    // 5 left, and moving -30 stops at 0 with -10 left. A start of -2 is first clamped to 0, so 4
    // units give 0.1.
    struct Case {
        double from, distance, percent, leftOver;
    } cases[] = {
        {0.0, 10.0, 0.25, 0.0},   {0.5, 25.0, 1.0, 5.0}, {1.0, 3.0, 1.0, 3.0},
        {0.5, -30.0, 0.0, -10.0}, {-2.0, 4.0, 0.1, 0.0}, {0.25, 0.0, 0.25, 0.0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a Travel that left the output untouched when nothing is left
        // over would be caught.
        double leftOver = -99;
        EXPECT_NEAR(path.Travel(c.from, c.distance, leftOver), c.percent, 1e-6)
            << c.from << " " << c.distance;
        EXPECT_NEAR(leftOver, c.leftOver, 1e-5) << c.from << " " << c.distance;
    }
}

TEST_F(SplinePathTest, DegeneratePointListsGiveAZeroLengthPathWithoutNaN) {
    // With no points the path sits at the object's own position. One point, or the same point
    // repeated, sits at that point transformed: (1, 0, 1) + (3, 0, 4) = (4, 0, 5).
    struct Case {
        std::vector<Vec3> points;
        Vec3 expected;
    } cases[] = {
        {{}, {3, 0, 4}},
        {{{1, 0, 1}}, {4, 0, 5}},
        {{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {4, 0, 5}},
    };
    for (auto& c : cases) {
        SplinePath& path = MakePath(c.points, {3, 0, 4});
        EXPECT_EQ(path.Length(), 0.0);
        double leftOver = 0;
        // With no length to travel, the percent stays at 0 and the whole distance comes back as
        // left over.
        EXPECT_EQ(path.Travel(0.0, 5.0, leftOver), 0.0);
        EXPECT_EQ(leftOver, 5.0);
        SplineSample s = path.Evaluate(0.5);
        ExpectVecNear(s.position, c.expected, 1e-6f);
        ExpectVecNear(s.direction, Forward, 1e-6f);
        ExpectVecNear(path.GetPoint(7), Vec3(3, 0, 4), 1e-6f); // out of range reads the origin
    }
}

TEST_F(SplinePathTest, LoadsFromContentAndEachCloneFollowsItsOwnPose) {
    Testing::TempDir dir;
    Resources::SetContentRoot(dir.Path());
    dir.Write("Road.json", R"({"objects": [{"name": "Road", "components": [{"type": "SplinePath",
        "fields": {"points": [[0, 0, 0], [0, 0, 10], [0, 0, 20]], "samplesPerSegment": 8}}]}]})");
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Road");
    ASSERT_TRUE(tpl && tpl->Root());
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    auto* source = tpl->Root()->GetComponent<SplinePath>();
    ASSERT_TRUE(source);
    EXPECT_NEAR(source->Length(), 20.0, 1e-4); // the template's cache, built in place
    Ref<SceneObject> a = scene->Instantiate(*tpl, {5, 0, 0}, EulerToQuat({0, 90, 0}));
    Ref<SceneObject> b = scene->Instantiate(*tpl, {0, 0, 50}, IdentityQuat());
    // The yaw of 90 turns the local end (0, 0, 20) into (20, 0, 0), and the position adds 5. The
    // template's length was read before cloning, so a clone that kept using the template's pose
    // would fail here.
    ExpectVecNear(a->GetComponent<SplinePath>()->EvaluatePosition(1.0), Vec3(25, 0, 0), 1e-4f);
    ExpectVecNear(b->GetComponent<SplinePath>()->EvaluatePosition(1.0), Vec3(0, 0, 70), 1e-4f);
    Resources::ClearCache();
}

TEST_F(SplinePathTest, BadSampleCountIsReportedOnceAndReplaced) {
    SplinePath& path = MakePath({{0, 0, 0}, {0, 0, 10}, {4, 0, 20}});
    path.samplesPerSegment = 0;
    LogCapture log;
    double length = path.Length();
    path.GetObject().SetLocalPosition({1, 0, 0});
    // Moving the object and reading again must neither change the length nor log a second time.
    // The replacement count has to give a real curve as well: the two legs alone are about 20.8
    // long.
    EXPECT_NEAR(path.Length(), length, 1e-6);
    EXPECT_EQ(log.Count(Log::Level::Error, "samplesPerSegment 0"), 1);
    EXPECT_GT(length, 20.0);
}

} // namespace
