/*
 * Turns a JSON description into a Mesh. GenerateMesh runs Generate once for the mesh and once more
 * for each lighter copy; Generate places the builder, then appends another mesh file or calls an
 * entry of the Generators table, which reads its fields through Reader and calls a function in
 * Shapes. Those functions add vertices and triangles to a MeshBuilder, and Build joins them into a
 * Mesh. The builder's transform, colour and sub-mesh are shared state that is put back after use.
 * SegmentShare and CompositeDepth are plain statics, so only one thread may generate at a time.
 */
#include "platform/render/MeshGenerators.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Engine {

// ---------------------------------------------------------------- builder

uint32_t MeshBuilder::Vertex(Vec3 position, Vec3 normal, Vec2 uv) {
    // The current transform and colour are baked in here, so changing them later affects only
    // later vertices. Normals go through the inverse transpose to stay perpendicular under uneven
    // scale: with scale (2, 1, 1), the direction (1, 1, 0) becomes (0.5, 1, 0) before normalizing,
    // where the plain matrix would give (2, 1, 0).
    glm::mat3 m(transform);
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(m));
    Vec3 n = normalMatrix * normal;
    float len = glm::length(n);
    _positions.push_back(Vec3(transform * Vec4(position, 1.0f)));
    _normals.push_back(len > 1e-8f ? n / len : Vec3(0, 1, 0));
    _uvs.push_back(uv);
    _colors.push_back(color);
    return static_cast<uint32_t>(_positions.size() - 1);
}

// Corners may come in either order: the winding is chosen so that the face looks the way its three
// normals do. For (0,0,0), (1,0,0), (0,0,1) with normals up, the cross product is (0,-1,0), so b
// and c are swapped. Positions and normals are already transformed, so a mirroring transform needs
// no extra care here. The normals passed to Vertex therefore decide which side is the front.
void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 face = glm::cross(_positions[b] - _positions[a], _positions[c] - _positions[a]);
    Vec3 n = _normals[a] + _normals[b] + _normals[c];
    auto& list = _subIndices[_subMesh];
    if (glm::dot(face, n) < 0) std::swap(b, c);
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

// The corners must go round the outline, because the quad is cut along a-c. Each half picks its
// own winding in Triangle.
void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Later triangles go to this slot. The list grows to reach the index, so choosing slot 3 on a
// fresh builder also makes empty slots up to 2, which Build keeps as long as a later slot has
// triangles.
void MeshBuilder::SetSubMesh(int index) {
    if (index < 0) index = 0;
    if (index > 63) index = 63; // no mesh of ours has more material slots
    if (static_cast<int>(_subIndices.size()) <= index) _subIndices.resize(index + 1);
    _subMesh = index;
}

// Places a finished mesh under the current transform. Everything lands in the builder's current
// sub-mesh: the source's own sub-meshes are merged and its blend shapes are not carried over.
// `base` is taken before any vertex is added, since the source's indices count from zero.
void MeshBuilder::Append(const Mesh& mesh) {
    uint32_t base = VertexCount();
    Color saved = color;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        // Vertex stamps the builder's colour, so the product with the source's vertex colour is
        // set for each vertex and the saved colour is put back after the loop.
        color = saved * (i < static_cast<int>(mesh.colors.size()) ? mesh.colors[i] : Color(1.0f));
        Vertex(mesh.positions[i], i < static_cast<int>(mesh.normals.size()) ? mesh.normals[i] : Vec3(0, 1, 0),
               i < static_cast<int>(mesh.uvs.size()) ? mesh.uvs[i] : Vec2(0.0f));
    }
    color = saved;
    // Keep the source winding (already facing its normals); a mirroring transform flips it.
    bool flip = glm::determinant(glm::mat3(transform)) < 0;
    auto& list = _subIndices[_subMesh];
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        list.push_back(base + mesh.indices[i]);
        list.push_back(base + mesh.indices[flip ? i + 2 : i + 1]);
        list.push_back(base + mesh.indices[flip ? i + 1 : i + 2]);
    }
}

// Copies the builder's data, so the builder can go on being used. The index lists are joined in
// slot order: 6 indices in slot 0, none in slot 1 and 3 in slot 2 give the ranges (0, 6), (6, 0)
// and (6, 3).
std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->positions = _positions;
    mesh->normals = _normals;
    mesh->uvs = _uvs;
    mesh->colors = _colors;
    // Trailing empty sub-meshes are dropped; inner ones stay so slot numbers hold.
    size_t used = _subIndices.size();
    while (used > 1 && _subIndices[used - 1].empty())
        --used;
    for (size_t s = 0; s < used; ++s) {
        Mesh::SubMesh sm;
        sm.firstIndex = static_cast<uint32_t>(mesh->indices.size());
        sm.indexCount = static_cast<uint32_t>(_subIndices[s].size());
        mesh->indices.insert(mesh->indices.end(), _subIndices[s].begin(), _subIndices[s].end());
        // With a single slot the list stays empty, which Mesh reads as one range over all indices.
        if (used > 1) mesh->subMeshes.push_back(sm);
    }
    mesh->MarkChanged();
    return mesh;
}

// ---------------------------------------------------------------- helpers

namespace {

// The normal points to the right of the direction of travel: from (1, 0) to (1, 1) it is (1, 0). A
// lathe profile drawn from bottom to top therefore faces away from the axis. A segment without
// length gets (1, 0), a filler, as ProfileSegments marks it invalid.
Vec2 ProfileNormal(Vec2 from, Vec2 to) {
    Vec2 d = to - from;
    Vec2 n(d.y, -d.x);
    float len = glm::length(n);
    return len > 1e-8f ? n / len : Vec2(1, 0);
}

// Shoelace formula: positive for a counter-clockwise outline, negative for a clockwise one. The
// unit square gives 1 or -1. Callers use only the sign, to bring outlines into one direction.
float SignedArea(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& p = poly[i];
        const Vec2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

// Normals at the two ends of each profile segment, smoothed with the neighbour segment when the
// turn is gentle and the colour does not change there.
struct SegmentEnds {
    Vec2 startNormal, endNormal;
    Color color;
    // False for a segment too short to have a direction. The callers skip it, and it is never
    // smoothed with a neighbour.
    bool valid;
};

// An open profile of n points has n - 1 segments; a closed one has n, the last running back to the
// first point. Colours carry forward: a coloured point sets the colour of the segment that starts
// there and of those after it, until the next coloured point. Segments before the first coloured
// point of an open profile are white.
std::vector<SegmentEnds> ProfileSegments(const std::vector<ProfilePoint>& profile, bool closed,
                                         float smoothDegrees) {
    size_t n = profile.size();
    size_t count = closed ? n : (n > 0 ? n - 1 : 0);
    std::vector<SegmentEnds> segs(count);
    std::vector<Vec2> normals(count);
    std::vector<Color> colors(count);
    Color current(1.0f);
    if (closed)
        for (size_t i = 0; i < n; ++i)
            if (profile[i].hasColor) current = profile[i].color; // a closed loop starts with the last colour
    for (size_t i = 0; i < count; ++i) {
        if (profile[i].hasColor) current = profile[i].color;
        colors[i] = current;
        const Vec2& a = profile[i].point;
        const Vec2& b = profile[(i + 1) % n].point;
        segs[i].valid = glm::length(b - a) > 1e-7f;
        normals[i] = ProfileNormal(a, b);
    }
    // The dot product of two unit normals is the cosine of the turn, so a value at or above the
    // limit means a turn of at most smoothDegrees. At 40 degrees the limit is about 0.77: a turn
    // of 30 degrees (0.87) is smoothed, a right angle (0) stays a hard edge.
    float cosLimit = std::cos(smoothDegrees * Deg2Rad);
    auto smooth = [&](size_t i, size_t j) {
        return segs[i].valid && segs[j].valid && glm::dot(normals[i], normals[j]) >= cosLimit &&
               colors[i] == colors[j];
    };
    for (size_t i = 0; i < count; ++i) {
        segs[i].color = colors[i];
        segs[i].startNormal = segs[i].endNormal = normals[i];
        bool hasPrev = closed || i > 0;
        bool hasNext = closed || i + 1 < count;
        if (hasPrev) {
            // Adding count before the modulo keeps the unsigned index from going below zero and
            // wraps a closed loop's first segment to its last. Both sides of a smoothed joint
            // average the same two normals, so their shading meets without a step.
            size_t p = (i + count - 1) % count;
            if (smooth(p, i)) segs[i].startNormal = glm::normalize(normals[p] + normals[i]);
        }
        if (hasNext) {
            size_t q = (i + 1) % count;
            if (smooth(i, q)) segs[i].endNormal = glm::normalize(normals[i] + normals[q]);
        }
    }
    return segs;
}

std::vector<Vec2> RoundedRectPolygon(Vec2 size, float radius, int segments) {
    Vec2 h = size * 0.5f;
    // A radius over half the shorter side would make the corner arcs cross, so it stops there.
    float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
    std::vector<Vec2> poly;
    if (r <= 1e-6f) return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    // The corners run counter-clockwise from the lower right, each arc ending where the straight
    // side to the next one starts. For a 2 by 2 square with radius 1 all centres fall on the
    // origin and the outline is a circle.
    Vec2 centers[4] = {{h.x - r, -h.y + r}, {h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}};
    float start[4] = {-90, 0, 90, 180};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= segments; ++k) {
            float a = (start[c] + 90.0f * k / segments) * Deg2Rad;
            Vec2 p = centers[c] + r * Vec2(std::cos(a), std::sin(a));
            // When the radius takes up a whole side, one arc ends on the point where the next
            // begins. Such doubles are dropped here, and after the loop for the last point against
            // the first.
            if (poly.empty() || glm::length(poly.back() - p) > 1e-6f) poly.push_back(p);
        }
    if (poly.size() > 1 && glm::length(poly.back() - poly.front()) < 1e-6f) poly.pop_back();
    return poly;
}

// Finds the frame at a distance along the path by binary search, so the frames must be sorted by
// distance, as FramesAlongPolyline makes them. Distances outside the path give the end frames.
// With frames at 0, 2 and 6, a distance of 3 lies between the last two with t = 0.25.
PathFrame FrameAt(const std::vector<PathFrame>& frames, float d) {
    if (frames.empty()) return {};
    if (d <= frames.front().distance) return frames.front();
    if (d >= frames.back().distance) return frames.back();
    auto it = std::upper_bound(frames.begin(), frames.end(), d,
                               [](float v, const PathFrame& f) { return v < f.distance; });
    const PathFrame& b = *it;
    const PathFrame& a = *(it - 1);
    float span = b.distance - a.distance;
    float t = span > 1e-7f ? (d - a.distance) / span : 0.0f;
    PathFrame f;
    f.position = glm::mix(a.position, b.position, t);
    // Mixing two unit vectors gives a shorter one, so both axes are brought back to length 1.
    f.right = glm::normalize(glm::mix(a.right, b.right, t));
    f.up = glm::normalize(glm::mix(a.up, b.up, t));
    f.distance = d;
    return f;
}
} // namespace

// ---------------------------------------------------------------- shapes

namespace Shapes {

// Each face has four vertices of its own, since a corner needs a different normal on each of its
// three faces. The size is made positive first, so a negative one does not turn the box inside
// out.
void Box(MeshBuilder& b, Vec3 size, bool metricUv) {
    Vec3 h = glm::abs(size) * 0.5f;
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                           {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        Vec3 c = f.n * h;
        Vec3 u = f.u * h, v = f.v * h;
        // Metric coordinates count units instead of faces: a face 2 wide and 1 high runs to (2,
        // 1), so a texture keeps its scale on boxes of different sizes.
        Vec2 span = metricUv ? Vec2(glm::length(u) * 2, glm::length(v) * 2) : Vec2(1.0f);
        uint32_t a = b.Vertex(c - u - v, f.n, {0, 0});
        uint32_t bb = b.Vertex(c + u - v, f.n, {span.x, 0});
        uint32_t cc = b.Vertex(c + u + v, f.n, span);
        uint32_t d = b.Vertex(c - u + v, f.n, {0, span.y});
        b.Quad(a, bb, cc, d);
    }
}

// Each side is a grid on the sharp box whose points are pulled in to the rounded surface.
// Neighbouring sides compute the same position and normal for a point on their common edge,
// because both start from the same point of the sharp box, so the edge shows no seam.
void RoundedBox(MeshBuilder& b, Vec3 size, float radius, int segments, bool metricUv) {
    Vec3 h = glm::abs(size) * 0.5f;
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::clamp(segments, 1, 16);
    if (r <= 1e-6f) return Box(b, size, metricUv);
    Vec3 inner = h - Vec3(r);
    // Grid lines along one axis: close together over the rounded ends, with a single strip over
    // the flat middle. For half size 0.5, radius 0.1 and two segments they lie at -0.5, -0.471,
    // -0.4, 0.4, 0.471 and 0.5. When the radius takes up the whole half size there is no flat
    // part, and the second loop starts at 1 so the centre line is not doubled.
    auto coords = [&](float half, float in) {
        std::vector<float> c;
        for (int k = 0; k <= segments; ++k)
            c.push_back(-in - r * std::sin((1.0f - float(k) / segments) * Pi / 2));
        if (in > 1e-6f)
            for (int k = 0; k <= segments; ++k)
                c.push_back(in + r * std::sin(float(k) / segments * Pi / 2));
        else
            for (int k = 1; k <= segments; ++k)
                c.push_back(r * std::sin(float(k) / segments * Pi / 2));
        (void)half;
        return c;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            std::vector<float> cu = coords(h[ua], inner[ua]);
            std::vector<float> cv = coords(h[va], inner[va]);
            std::vector<uint32_t> ids(cu.size() * cv.size());
            for (size_t i = 0; i < cu.size(); ++i)
                for (size_t j = 0; j < cv.size(); ++j) {
                    Vec3 p(0.0f);
                    p[axis] = sign * h[axis];
                    p[ua] = cu[i];
                    p[va] = cv[j];
                    // The nearest point of the inner box is the centre of the rounding, and the
                    // surface lies r away from it. With inner half size 0.4 and r 0.1, the edge
                    // point (0.5, 0.5, 0) has centre (0.4, 0.4, 0) and moves to about (0.471,
                    // 0.471, 0). On the side's own axis p is r beyond the inner box, so the
                    // difference is never zero.
                    Vec3 in = glm::clamp(p, -inner, inner);
                    Vec3 n = glm::normalize(p - in);
                    Vec2 uv = metricUv ? Vec2(cu[i] + h[ua], cv[j] + h[va])
                                       : Vec2(cu[i] / (2 * h[ua]) + 0.5f, cv[j] / (2 * h[va]) + 0.5f);
                    ids[i * cv.size() + j] = b.Vertex(in + n * r, n, uv);
                }
            for (size_t i = 0; i + 1 < cu.size(); ++i)
                for (size_t j = 0; j + 1 < cv.size(); ++j)
                    b.Quad(ids[i * cv.size() + j], ids[(i + 1) * cv.size() + j],
                           ids[(i + 1) * cv.size() + j + 1], ids[i * cv.size() + j + 1]);
        }
}

void Cylinder(MeshBuilder& b, float radiusBottom, float radiusTop, float height, int segments, bool capBottom,
              bool capTop) {
    // The cylinder stands on y = 0 and rises to y = height. The entry in Generators shifts it when
    // it should be centred.
    segments = std::clamp(segments, 3, 256);
    // Tilts the side normals to suit a cone: radius 1 at the bottom, 0 at the top and height 2
    // give a slope of 0.5, so the normals lean upward. A height of zero would divide by zero and
    // gets no tilt.
    float slope = height != 0 ? (radiusBottom - radiusTop) / height : 0;
    std::vector<uint32_t> bottom, top;
    // One vertex more than there are segments: the last lies on the first but has u = 1. Sharing
    // them would run the texture backwards across the last segment.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Pi * i / segments;
        Vec3 dir(std::cos(a), 0, std::sin(a));
        Vec3 n = glm::normalize(Vec3(dir.x, slope, dir.z));
        float u = float(i) / segments;
        bottom.push_back(b.Vertex(dir * radiusBottom, n, {u, 0}));
        top.push_back(b.Vertex(dir * radiusTop + Vec3(0, height, 0), n, {u, 1}));
    }
    for (int i = 0; i < segments; ++i)
        b.Quad(bottom[i], bottom[i + 1], top[i + 1], top[i]);
    // Caps have rim vertices of their own, because their normals point along the axis while the
    // side's point outward. An end with no radius, such as a cone's tip, needs no cap.
    auto cap = [&](float y, float r, Vec3 n) {
        if (r <= 1e-6f) return;
        uint32_t c = b.Vertex(Vec3(0, y, 0), n, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * Pi * i / segments;
            ring.push_back(b.Vertex(Vec3(std::cos(a) * r, y, std::sin(a) * r), n,
                                    {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
        }
        for (int i = 0; i < segments; ++i)
            b.Triangle(c, ring[i], ring[i + 1]);
    };
    if (capBottom) cap(0, radiusBottom, {0, -1, 0});
    if (capTop) cap(height, radiusTop, {0, 1, 0});
}

void Sphere(MeshBuilder& b, float radius, int segments, int rings) {
    // Rows of vertices run from the bottom pole to the top, each with a doubled vertex where the
    // texture closes. A pole is a whole row of vertices at one place, so every segment there has
    // its own u.
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 128);
    std::vector<uint32_t> ids;
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / rings;
        float phi = Pi * v; // from the bottom pole
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / segments;
            float a = 2 * Pi * u;
            Vec3 n(std::sin(phi) * std::cos(a), -std::cos(phi), std::sin(phi) * std::sin(a));
            ids.push_back(b.Vertex(n * radius, n, {u, v}));
        }
    }
    int w = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = ids[r * w + s], c = ids[(r + 1) * w + s + 1];
            // At the poles one edge of each quad has no length. The bottom row leaves out the
            // triangle lying on that edge, and so does the top row, which avoids triangles without
            // area.
            if (r > 0) b.Triangle(a, ids[r * w + s + 1], c);
            if (r < rings - 1) b.Triangle(a, c, ids[(r + 1) * w + s]);
        }
}

void Capsule(MeshBuilder& b, float radius, float height, int segments) {
    // `height` is the total, rounded ends included, and the capsule is centred on the origin.
    // Radius 0.25 and height 1 leave a straight part of 0.5, with the lower arc's centre at y =
    // -0.25. If the height is less than twice the radius, the straight part is 0 and the result is
    // a sphere of that radius.
    float straight = std::max(0.0f, height - 2 * radius);
    std::vector<ProfilePoint> profile;
    int arc = std::max(2, segments / 4);
    float y0 = -height * 0.5f + radius;
    if (height < 2 * radius) y0 = 0;
    for (int k = 0; k <= arc; ++k) {
        float a = -Pi / 2 + (Pi / 2) * k / arc;
        profile.push_back({{radius * std::cos(a), y0 + radius * std::sin(a)}});
    }
    for (int k = 0; k <= arc; ++k) {
        float a = (Pi / 2) * k / arc;
        profile.push_back({{radius * std::cos(a), y0 + straight + radius * std::sin(a)}});
    }
    // The two arcs are one profile, and the jump between them forms the straight side. Without a
    // straight part that segment has no length, and Lathe passes over it.
    Lathe(b, profile, segments, 60);
}

// The ring lies flat around the y axis, with `radius` measured to the middle of the tube. A sweep
// under 360 degrees makes an arc that starts on the x axis and has open ends.
void Torus(MeshBuilder& b, float radius, float tube, int segments, int sides, float sweepDegrees) {
    segments = std::clamp(segments, 3, 256);
    sides = std::clamp(sides, 3, 64);
    float sweep = std::clamp(sweepDegrees, 1.0f, 360.0f) * Deg2Rad;
    std::vector<uint32_t> ids;
    for (int i = 0; i <= segments; ++i) {
        float a = sweep * i / segments;
        Vec3 dir(std::cos(a), 0, std::sin(a));
        for (int j = 0; j <= sides; ++j) {
            float t = 2 * Pi * j / sides;
            Vec3 n = dir * std::cos(t) + Vec3(0, std::sin(t), 0);
            ids.push_back(b.Vertex(dir * radius + n * tube, n, {float(i) / segments, float(j) / sides}));
        }
    }
    int w = sides + 1;
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j)
            b.Quad(ids[i * w + j], ids[(i + 1) * w + j], ids[(i + 1) * w + j + 1], ids[i * w + j + 1]);
}

void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments, float smoothDegrees,
           int stripes, const std::vector<Color>& stripeColors) {
    if (profile.size() < 2) return;
    segments = std::clamp(segments, 3, 256);
    // Each stripe must cover whole segments, so the count is rounded down to a multiple: 24
    // segments with 5 stripes become 20, four to a stripe. Raising it to at least `stripes` first
    // keeps every stripe from having none.
    if (stripes > 1) segments = std::max(segments, stripes) / stripes * stripes;
    std::vector<SegmentEnds> segs = ProfileSegments(profile, false, smoothDegrees);
    // Texture v follows the length along the profile, not the number of the point, so unevenly
    // spaced points do not stretch the texture.
    std::vector<float> vs(profile.size(), 0.0f);
    for (size_t i = 1; i < profile.size(); ++i)
        vs[i] = vs[i - 1] + glm::length(profile[i].point - profile[i - 1].point);
    float total = std::max(vs.back(), 1e-6f);
    Color base = b.color;
    int groups = stripes > 1 ? stripes : 1;
    int perGroup = segments / groups;
    for (int g = 0; g < groups; ++g) {
        Color stripe =
            stripes > 1 && !stripeColors.empty() ? stripeColors[g % stripeColors.size()] : Color(1.0f);
        // Vertices are not shared between stripes or between profile segments. That keeps colour
        // borders sharp and lets the two sides of a hard edge have different normals; where an
        // edge is smooth, ProfileSegments has already given both sides the same one.
        for (size_t s = 0; s < segs.size(); ++s) {
            if (!segs[s].valid) continue;
            // Made from the saved base each time, since b.color itself is overwritten here and
            // would otherwise pile up factors.
            b.color = base * segs[s].color * stripe;
            const Vec2 p0 = profile[s].point, p1 = profile[s + 1].point;
            std::vector<uint32_t> ring0, ring1;
            for (int i = g * perGroup; i <= (g + 1) * perGroup; ++i) {
                float a = 2 * Pi * i / segments;
                float c = std::cos(a), sn = std::sin(a);
                float u = float(i) / segments;
                Vec2 n0 = segs[s].startNormal, n1 = segs[s].endNormal;
                ring0.push_back(
                    b.Vertex({p0.x * c, p0.y, p0.x * sn}, {n0.x * c, n0.y, n0.x * sn}, {u, vs[s] / total}));
                ring1.push_back(b.Vertex({p1.x * c, p1.y, p1.x * sn}, {n1.x * c, n1.y, n1.x * sn},
                                         {u, vs[s + 1] / total}));
            }
            for (size_t i = 0; i + 1 < ring0.size(); ++i) {
                // Skip the half of a quad that collapses on the axis.
                if (p0.x > 1e-6f) b.Triangle(ring0[i], ring0[i + 1], ring1[i + 1]);
                if (p1.x > 1e-6f) b.Triangle(ring0[i], ring1[i + 1], ring1[i]);
            }
        }
    }
    b.color = base;
}

// Ear clipping: find a corner whose triangle holds no other vertex, cut it off, and repeat until
// three are left. The square 0, 1, 2, 3 gives (3, 0, 1) and then (1, 2, 3). The result indexes the
// outline as it was passed in, even a clockwise one, because only the index list is reversed.
// Fewer than three points give no triangles.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& polygon) {
    std::vector<uint32_t> out;
    size_t n = polygon.size();
    if (n < 3) return out;
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = static_cast<uint32_t>(i);
    if (SignedArea(polygon) < 0) std::reverse(idx.begin(), idx.end());
    auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    auto inside = [&](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        // Points on an edge count as inside, so a triangle that merely touches another vertex is
        // not cut off.
        return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
    };
    size_t guard = 0;
    // Each round removes one vertex, either as an ear or by the fallback below, so the list
    // shrinks every time; the guard bounds the work on top of that.
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if (cross(a, b, c) <= 1e-12f) continue; // reflex or flat corner
            bool empty = true;
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (inside(polygon[j], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Not simple (or all flat): drop a vertex rather than loop for ever.
            idx.erase(idx.begin());
        }
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

void Prism(MeshBuilder& b, const std::vector<Vec2>& polygonIn, float depth, float smoothDegrees) {
    // The slab is centred on z = 0, half the depth to each side. Outlines in either direction are
    // accepted; the copy is made counter-clockwise before use.
    if (polygonIn.size() < 3) return;
    std::vector<Vec2> polygon = polygonIn;
    if (SignedArea(polygon) < 0) std::reverse(polygon.begin(), polygon.end());
    float hz = depth * 0.5f;
    Bounds box;
    for (Vec2 p : polygon)
        box.Encapsulate(Vec3(p, 0));
    // A flat outline, and the z axis in any case, has no extent; the floor keeps uvOf from
    // dividing by zero.
    Vec3 size = glm::max(box.Size(), Vec3(1e-6f));
    auto uvOf = [&](Vec2 p) { return Vec2((p.x - box.min.x) / size.x, (p.y - box.min.y) / size.y); };
    // One triangulation serves both faces. The two faces need opposite windings, and Triangle
    // settles that from their normals.
    std::vector<uint32_t> tris = Triangulate(polygon);
    for (int side = -1; side <= 1; side += 2) {
        Vec3 n(0, 0, float(side));
        std::vector<uint32_t> ids;
        for (Vec2 p : polygon)
            ids.push_back(b.Vertex(Vec3(p, side * hz), n, uvOf(p)));
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            b.Triangle(ids[tris[i]], ids[tris[i + 1]], ids[tris[i + 2]]);
    }
    // Walls: a CCW polygon has its outside on the right of each edge.
    std::vector<ProfilePoint> profile;
    for (auto it = polygon.rbegin(); it != polygon.rend(); ++it)
        profile.push_back({*it});
    std::vector<SegmentEnds> segs = ProfileSegments(profile, true, smoothDegrees);
    for (size_t s = 0; s < segs.size(); ++s) {
        if (!segs[s].valid) continue;
        Vec2 p0 = profile[s].point, p1 = profile[(s + 1) % profile.size()].point;
        Vec3 n0(segs[s].startNormal, 0), n1(segs[s].endNormal, 0);
        uint32_t a = b.Vertex(Vec3(p0, -hz), n0, {0, 0});
        uint32_t c = b.Vertex(Vec3(p1, -hz), n1, {1, 0});
        uint32_t d = b.Vertex(Vec3(p1, hz), n1, {1, 1});
        uint32_t e = b.Vertex(Vec3(p0, hz), n0, {0, 1});
        b.Quad(a, c, d, e);
    }
}

void Sweep(MeshBuilder& b, const std::vector<ProfilePoint>& profile, const std::vector<PathFrame>& frames,
           bool closed, float smoothDegrees, float uvScale) {
    // Profile x runs along each frame's right and profile y along its up. `closed` joins the last
    // profile point to the first; it does not close the path. The path's ends stay open, which is
    // why BuildRoad adds caps of its own.
    if (profile.size() < 2 || frames.size() < 2) return;
    std::vector<SegmentEnds> segs = ProfileSegments(profile, closed, smoothDegrees);
    Color base = b.color;
    // The length covered across the profile so far, used for u, while v is the distance along the
    // path. Both are multiplied by uvScale: at 0.25 a texture repeats every 4 units.
    float across = 0;
    for (size_t s = 0; s < segs.size(); ++s) {
        Vec2 p0 = profile[s].point, p1 = profile[(s + 1) % profile.size()].point;
        float len = glm::length(p1 - p0);
        if (!segs[s].valid) continue;
        b.color = base * segs[s].color;
        // Two columns of vertices for each profile segment, so neighbouring segments can differ in
        // colour and normal.
        std::vector<uint32_t> col0, col1;
        for (const PathFrame& f : frames) {
            auto place = [&](Vec2 p, Vec2 n, float u) {
                Vec3 pos = f.position + f.right * p.x + f.up * p.y;
                Vec3 nn = f.right * n.x + f.up * n.y;
                return b.Vertex(pos, nn, {u * uvScale, f.distance * uvScale});
            };
            col0.push_back(place(p0, segs[s].startNormal, across));
            col1.push_back(place(p1, segs[s].endNormal, across + len));
        }
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            b.Quad(col0[i], col0[i + 1], col1[i + 1], col1[i]);
        across += len;
    }
    b.color = base;
}

void Tube(MeshBuilder& b, const std::vector<Vec3>& points, float radius, int sides, float bandLength,
          Color bandA, Color bandB) {
    if (points.size() < 2) return;
    sides = std::clamp(sides, 3, 64);
    // Distance along the line to each point. Cuts, bands and texture coordinates are all measured
    // in it.
    std::vector<float> dist(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        dist[i] = dist[i - 1] + glm::length(points[i] - points[i - 1]);
    float total = dist.back();
    if (total <= 1e-6f) return;
    // Cut points: the polyline's own points plus every band boundary.
    std::vector<float> cuts = dist;
    // At most 4096 bands: a long tube gets longer ones.
    if (bandLength > 1e-4f) bandLength = std::max(bandLength, total / 4096.0f);
    if (bandLength > 1e-4f)
        for (float d = bandLength; d < total; d += bandLength)
            cuts.push_back(d);
    // Sorted, the cuts are the rings of the tube. A band border that falls on a point of the line
    // would make two rings in one place, so near doubles go. Points at 0, 1 and 2.5 with bands of
    // 1 give rings at 0, 1, 2 and 2.5.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(
        std::unique(cuts.begin(), cuts.end(), [](float x, float y) { return std::fabs(x - y) < 1e-5f; }),
        cuts.end());
    // Position and direction at a distance d. The search stops at the first point not before d, or
    // at the last one, so i - 1 and i are the ends of the piece that holds d.
    auto sample = [&](float d, Vec3& pos, Vec3& tangent) {
        size_t i = 1;
        while (i + 1 < points.size() && dist[i] < d)
            ++i;
        float span = dist[i] - dist[i - 1];
        float t = span > 1e-7f ? std::clamp((d - dist[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
        pos = glm::mix(points[i - 1], points[i], t);
        Vec3 seg = glm::normalize(points[i] - points[i - 1]);
        tangent = seg;
        // Smooth the turn at the polyline's corners.
        if (std::fabs(d - dist[i]) < 1e-5f && i + 1 < points.size())
            tangent = glm::normalize(seg + glm::normalize(points[i + 1] - points[i]));
        else if (std::fabs(d - dist[i - 1]) < 1e-5f && i >= 2)
            tangent = glm::normalize(seg + glm::normalize(points[i - 1] - points[i - 2]));
    };
    Vec3 pos, tangent;
    sample(0, pos, tangent);
    // The cross product with a reference nearly parallel to the tangent would vanish, so a tube
    // that starts out steeply takes the x axis instead of y.
    Vec3 ref = std::fabs(tangent.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 right = glm::normalize(glm::cross(ref, tangent));
    std::vector<Vec3> ringPos(cuts.size());
    std::vector<Vec3> ringRight(cuts.size()), ringUp(cuts.size());
    Vec3 prevT = tangent;
    for (size_t k = 0; k < cuts.size(); ++k) {
        sample(cuts[k], pos, tangent);
        // Parallel transport of the frame: turn `right` by the turn of the tangent.
        Vec3 axis = glm::cross(prevT, tangent);
        float s = glm::length(axis);
        // The length of the cross product is the sine and the dot product the cosine of the turn.
        // On a straight stretch the axis has no length to divide by, and no turn is needed.
        // Carrying the frame along like this, instead of building it anew from a fixed up, keeps
        // the tube from twisting.
        if (s > 1e-6f) right = glm::angleAxis(std::atan2(s, glm::dot(prevT, tangent)), axis / s) * right;
        // Takes out the small part along the tangent that rounding leaves, so the error does not
        // grow from ring to ring.
        right = glm::normalize(right - tangent * glm::dot(right, tangent));
        prevT = tangent;
        ringPos[k] = pos;
        ringRight[k] = right;
        ringUp[k] = glm::cross(tangent, right);
    }
    Color base = b.color;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        // The band is chosen at the middle of the piece, because at its ends rounding could put it
        // in either band. With bands of 0.5, the piece from 0.5 to 1 has its middle at 0.75, which
        // is band 1 and takes bandB.
        float mid = (cuts[k] + cuts[k + 1]) * 0.5f;
        bool odd = bandLength > 1e-4f && (static_cast<int>(mid / bandLength) % 2 == 1);
        b.color = base * (odd ? bandB : bandA);
        std::vector<uint32_t> r0, r1;
        for (int j = 0; j <= sides; ++j) {
            float a = 2 * Pi * j / sides;
            Vec3 n0 = ringRight[k] * std::cos(a) + ringUp[k] * std::sin(a);
            Vec3 n1 = ringRight[k + 1] * std::cos(a) + ringUp[k + 1] * std::sin(a);
            r0.push_back(b.Vertex(ringPos[k] + n0 * radius, n0, {float(j) / sides, cuts[k]}));
            r1.push_back(b.Vertex(ringPos[k + 1] + n1 * radius, n1, {float(j) / sides, cuts[k + 1]}));
        }
        for (int j = 0; j < sides; ++j)
            b.Quad(r0[j], r0[j + 1], r1[j + 1], r1[j]);
    }
    // End caps.
    for (int end = 0; end < 2; ++end) {
        size_t k = end == 0 ? 0 : cuts.size() - 1;
        // Just inside the end, so the cap gets the colour of the band it closes and not that of
        // the next one.
        float mid = end == 0 ? cuts[0] + 1e-4f : cuts.back() - 1e-4f;
        bool odd = bandLength > 1e-4f && (static_cast<int>(mid / bandLength) % 2 == 1);
        b.color = base * (odd ? bandB : bandA);
        // `up` was made as tangent x right, so right x up gives the tangent back. The start cap
        // faces against it, the end cap along it.
        Vec3 t = glm::normalize(glm::cross(ringRight[k], ringUp[k]));
        Vec3 n = end == 0 ? -t : t;
        uint32_t c = b.Vertex(ringPos[k], n, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (int j = 0; j <= sides; ++j) {
            float a = 2 * Pi * j / sides;
            ring.push_back(
                b.Vertex(ringPos[k] + (ringRight[k] * std::cos(a) + ringUp[k] * std::sin(a)) * radius, n));
        }
        for (int j = 0; j < sides; ++j)
            b.Triangle(c, ring[j], ring[j + 1]);
    }
    b.color = base;
}

void Plane(MeshBuilder& b, Vec2 size, int subdivisions) {
    // Lies flat at y = 0, centred, facing up. The grid has (subdivisions + 1) squared vertices: 4
    // for one subdivision, 66049 for 256.
    subdivisions = std::clamp(subdivisions, 1, 256);
    Vec2 h = size * 0.5f;
    std::vector<uint32_t> ids;
    for (int i = 0; i <= subdivisions; ++i)
        for (int j = 0; j <= subdivisions; ++j) {
            float u = float(i) / subdivisions, v = float(j) / subdivisions;
            ids.push_back(b.Vertex({-h.x + size.x * u, 0, -h.y + size.y * v}, {0, 1, 0}, {u, v}));
        }
    int w = subdivisions + 1;
    for (int i = 0; i < subdivisions; ++i)
        for (int j = 0; j < subdivisions; ++j)
            b.Quad(ids[i * w + j], ids[(i + 1) * w + j], ids[(i + 1) * w + j + 1], ids[i * w + j + 1]);
}

void Panel(MeshBuilder& b, Vec2 size, float radius, float depth, int cornerSegments) {
    // The depth has a small floor so that the front and back never fall on one plane.
    Prism(b, RoundedRectPolygon(size, radius, std::clamp(cornerSegments, 1, 16)), std::max(depth, 1e-4f), 50);
}

std::vector<Vec2> StarPolygon(int points, float outerRadius, float innerRadius, float twist) {
    // Outer and inner corners take turns, starting with an outer one at the top, so the outline
    // has twice as many vertices as the star has points. Corners lie 180 / points degrees apart,
    // and `twist` is a share of that: with 5 points the step is 36 degrees, and a twist of 0.5
    // turns the inner corners by 18.
    points = std::clamp(points, 2, 256);
    std::vector<Vec2> poly;
    for (int i = 0; i < points * 2; ++i) {
        float a = Pi / 2 + Pi * i / points + (i % 2 ? twist * Pi / points : 0.0f);
        float r = i % 2 ? innerRadius : outerRadius;
        poly.push_back(r * Vec2(std::cos(a), std::sin(a)));
    }
    return poly;
}

std::vector<Vec2> CirclePolygon(int segments, float radius) {
    // Counter-clockwise from the x axis. The first point is not repeated at the end, since the
    // users of an outline close it themselves.
    segments = std::clamp(segments, 3, 256);
    std::vector<Vec2> poly;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * Pi * i / segments;
        poly.push_back(radius * Vec2(std::cos(a), std::sin(a)));
    }
    return poly;
}

void Liquid(MeshBuilder& b, float bottomRadius, float topRadius, float height, int layers, int segments,
            std::vector<Mesh::BlendShape>& shapes) {
    // Builds a stack of layers, one sub-mesh each, and for every layer a blend shape that empties
    // it. The height has a floor because the slope divides by it.
    layers = std::clamp(layers, 1, 8);
    segments = std::clamp(segments, 3, 128);
    height = std::max(height, 1e-4f);
    float slope = (topRadius - bottomRadius) / height;
    auto radiusAt = [&](float y) { return bottomRadius + slope * y; };
    float layerH = height / layers;
    // An emptied layer sinks a hair below the one beneath, so its top never fights with that
    // layer's top.
    const float sink = std::min(0.01f, layerH * 0.1f);
    // The builder may already hold vertices of other parts. Everything below counts from here, and
    // the shapes get zeros for what came before.
    uint32_t first = b.VertexCount();
    struct Info {
        uint32_t begin, end;
        float y; // height of the vertex before any shape
    };
    std::vector<uint32_t> vertexLayer; // per vertex: the layer it belongs to (relative to first)
    std::vector<bool> isTop;
    int startSub = b.CurrentSubMesh();
    for (int L = 0; L < layers; ++L) {
        b.SetSubMesh(startSub + L);
        float y0 = L * layerH, y1 = (L + 1) * layerH;
        float r0 = radiusAt(y0), r1 = radiusAt(y1);
        // The side normal leans against the slope: a cup that widens upward has walls that face
        // slightly down.
        Vec3 sideN = glm::normalize(Vec3(1, -slope, 0));
        std::vector<uint32_t> lo, hi;
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * Pi * i / segments;
            float c = std::cos(a), s = std::sin(a);
            Vec3 n(sideN.x * c, sideN.y, sideN.x * s);
            lo.push_back(b.Vertex({r0 * c, y0, r0 * s}, n, {float(i) / segments, 0}));
            // vertexLayer and isTop run in step with the vertices added here, because the shape
            // loop looks them up by vertex number. Each new vertex needs one entry in both.
            vertexLayer.push_back(L), isTop.push_back(false);
            hi.push_back(b.Vertex({r1 * c, y1, r1 * s}, n, {float(i) / segments, 1}));
            vertexLayer.push_back(L), isTop.push_back(true);
        }
        for (int i = 0; i < segments; ++i)
            b.Quad(lo[i], lo[i + 1], hi[i + 1], hi[i]);
        auto cap = [&](float y, float r, Vec3 n, bool top) {
            uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
            vertexLayer.push_back(L), isTop.push_back(top);
            std::vector<uint32_t> ring;
            for (int i = 0; i <= segments; ++i) {
                float a = 2 * Pi * i / segments;
                ring.push_back(b.Vertex({r * std::cos(a), y, r * std::sin(a)}, n));
                vertexLayer.push_back(L), isTop.push_back(top);
            }
            for (int i = 0; i < segments; ++i)
                b.Triangle(c, ring[i], ring[i + 1]);
        };
        cap(y1, r1, {0, 1, 0}, true);
        // Only the lowest layer has a bottom. The others rest on the top of the one below, where a
        // bottom would not be seen.
        if (L == 0) cap(y0, r0, {0, -1, 0}, false);
    }
    b.SetSubMesh(startSub);
    // Shapes in the builder's local frame: undo the builder's transform for the deltas.
    glm::mat3 toLocal = glm::inverse(glm::mat3(b.transform));
    glm::mat3 toWorld = glm::mat3(b.transform);
    uint32_t count = b.VertexCount() - first;
    std::vector<Vec3> local(count);
    Mat4 inv = glm::inverse(b.transform);
    // The builder stores transformed positions, but radiusAt works on the liquid's own heights, so
    // the positions are brought back first.
    for (uint32_t v = 0; v < count; ++v)
        local[v] = Vec3(inv * Vec4(b.Positions()[first + v], 1.0f));
    size_t shapeBase = shapes.size();
    shapes.resize(shapeBase + layers);
    for (int L = 0; L < layers; ++L) {
        // Stored from the top layer down: with 3 layers, "Layer2" comes first and "Layer0" last.
        // The name counts from the bottom.
        Mesh::BlendShape& shape = shapes[shapeBase + (layers - 1 - L)];
        shape.name = "Layer" + std::to_string(L);
        shape.deltaPositions.assign(first, Vec3(0.0f)); // vertices before the liquid stay
        float drop = layerH + sink;
        for (uint32_t v = 0; v < count; ++v) {
            // Emptying a layer lowers its top and everything above it, so the layers on top come
            // down with it. The layer's lower rim stays where it is.
            bool moves =
                static_cast<int>(vertexLayer[v]) > L || (static_cast<int>(vertexLayer[v]) == L && isTop[v]);
            Vec3 d(0.0f);
            if (moves) {
                Vec3 p = local[v];
                float r = radiusAt(p.y);
                // Pulls a vertex in or out to the cup's radius at the height it sinks to. With
                // radii 0.3 to 0.36 over a height of 0.6 and 3 layers, the drop is 0.21; the top
                // rim goes from radius 0.36 at 0.6 to 0.339 at 0.39. As the radius changes evenly
                // with height, the shifts of several shapes add up correctly.
                float scale = r > 1e-6f ? (radiusAt(p.y - drop) / r - 1.0f) : 0.0f;
                d = Vec3(p.x * scale, -drop, p.z * scale);
            }
            // Deltas are offsets, so they take the rotation and scale of the transform but not its
            // translation.
            shape.deltaPositions.push_back(toWorld * d);
        }
    }
    (void)toLocal;
}

} // namespace Shapes

// ---------------------------------------------------------------- paths and roads

std::vector<PathFrame> FramesAlongPolyline(const std::vector<Vec3>& points, Vec3 up) {
    // Makes one frame for each point, with the distance walked so far. A point that coincides with
    // the one before is left out, since it would give two frames at one distance.
    std::vector<PathFrame> frames;
    float d = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            float step = glm::length(points[i] - points[i - 1]);
            if (step < 1e-6f) continue;
            d += step;
        }
        // The direction at an inner point runs from its predecessor to its successor, which halves
        // the corner between equal pieces; the ends use their single neighbour. If the two
        // coincide, as where a path turns straight back, the z axis stands in.
        Vec3 prev = points[i > 0 ? i - 1 : i], next = points[i + 1 < points.size() ? i + 1 : i];
        Vec3 t = next - prev;
        if (glm::length(t) < 1e-7f) t = Vec3(0, 0, 1);
        t = glm::normalize(t);
        // For up = y and a path along z, this gives right = x, and the frame's up is y again.
        // Where the path runs along `up` the product vanishes, and the next two lines look for
        // another sideways axis.
        Vec3 r = glm::cross(up, t);
        if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), t);
        if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
        r = glm::normalize(r);
        PathFrame f;
        f.position = points[i];
        f.right = r;
        f.up = glm::cross(t, r);
        f.distance = d;
        frames.push_back(f);
    }
    return frames;
}

void RoadStyle::Reflect(TypeBuilder<RoadStyle>& t) {
    // These names are the keys a road description can set. Limits are not checked here; BuildRoad
    // applies them to the values it uses.
    t.Field("width", &RoadStyle::width)
        .Field("edgeWidth", &RoadStyle::edgeWidth)
        .Field("edgeHeight", &RoadStyle::edgeHeight)
        .Field("thickness", &RoadStyle::thickness)
        .Field("lanes", &RoadStyle::lanes)
        .Field("markWidth", &RoadStyle::markWidth)
        .Field("markLength", &RoadStyle::markLength)
        .Field("markGap", &RoadStyle::markGap)
        .Field("surface", &RoadStyle::surface)
        .Field("edge", &RoadStyle::edge)
        .Field("mark", &RoadStyle::mark)
        .Field("side", &RoadStyle::side);
}

void BuildRoad(MeshBuilder& b, const std::vector<PathFrame>& path, const RoadStyle& s) {
    if (path.size() < 2) return;
    constexpr float Overlap = RoadStyle::EndOverlap;
    std::vector<PathFrame> frames;
    frames.reserve(path.size() + 2);
    PathFrame before = path.front(), after = path.back();
    // right x up is the direction of travel. The slab is drawn out by Overlap at both ends on
    // copies of the end frames, with the distance moved along so the texture runs on evenly.
    before.position -= glm::cross(before.right, before.up) * Overlap;
    before.distance -= Overlap;
    after.position += glm::cross(after.right, after.up) * Overlap;
    after.distance += Overlap;
    frames.push_back(before);
    frames.insert(frames.end(), path.begin(), path.end());
    frames.push_back(after);
    // W is half the width between the edges, and never under 0.05, so a width of zero or less
    // still gives a narrow road. Negative edge sizes and thickness count as zero.
    float W = std::max(0.05f, s.width * 0.5f), E = std::max(0.0f, s.edgeWidth),
          H = std::max(0.0f, s.edgeHeight);
    float T = std::max(0.0f, s.thickness);
    // Outside on the right of the walking direction: up the right side, over, down the left.
    std::vector<ProfilePoint> profile = {
        {{W + E, -T}, s.side, true}, {{W + E, H}, s.edge, true},   {{W, H}, s.edge, true},
        {{W, 0}, s.surface, true},   {{-W, 0}, s.edge, true},      {{-W, H}, s.edge, true},
        {{-W - E, H}, s.side, true}, {{-W - E, -T}, s.side, true},
    };
    // Without a raised edge the pieces for it would have no area, so the section is a plain slab:
    // side, surface, side. In both forms the profile is left open, so there is no underside.
    if (E <= 1e-5f || H <= 1e-5f)
        profile = {{{W, -T}, s.side, true}, {{W, 0}, s.surface, true}, {{-W, 0}, s.side, true}, {{-W, -T}}};
    Shapes::Sweep(b, profile, frames, false, 10, 0.25f);
    // End caps, so the slab reads solid where a road starts or stops.
    std::vector<Vec2> poly;
    for (auto& p : profile)
        poly.push_back(p.point);
    // The cap uses the points of the section in the same order, so the triangle indices fit the
    // `ids` of either end.
    std::vector<uint32_t> tris = Shapes::Triangulate(poly);
    Color base = b.color;
    b.color = base * s.side;
    for (int end = 0; end < 2; ++end) {
        const PathFrame& f = end == 0 ? frames.front() : frames.back();
        Vec3 t = glm::cross(f.right, f.up);
        Vec3 n = end == 0 ? -t : t;
        std::vector<uint32_t> ids;
        for (Vec2 p : poly)
            ids.push_back(b.Vertex(f.position + f.right * p.x + f.up * p.y, n));
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            b.Triangle(ids[tris[i]], ids[tris[i + 1]], ids[tris[i + 2]]);
    }
    // Dashed lane marks, a hair above the surface, along the road's own length.
    b.color = base * s.mark;
    // Marks are measured on the original path, not on the lengthened frames, so none is drawn in
    // the overlap.
    float total = path.back().distance;
    // At most 4096 marks a lane, 16 lanes and 256 steps a mark, whatever the style asks.
    float period = std::max({0.05f, s.markLength + s.markGap, total / 4096.0f});
    float mw = std::max(0.0f, s.markWidth) * 0.5f;
    const int lanes = std::clamp(s.lanes, 1, 16);
    if (lanes > 1 && s.markLength > 0 && mw > 0) {
        for (int lane = 1; lane < lanes; ++lane) {
            // Marks lie on the borders between lanes, so n lanes have n - 1 rows and a single lane
            // has none. With W = 3 and 3 lanes the rows are at x = -1 and x = 1.
            float x = -W + 2 * W * lane / lanes;
            // The first mark starts half a gap in. A length of 1 and a gap of 1 give marks from
            // 0.5 to 1.5, 2.5 to 3.5 and so on; the last is cut off at the end of the path.
            for (float start = std::max(0.0f, s.markGap * 0.5f); start < total; start += period) {
                float end = std::min(total, start + s.markLength);
                // About one step for each half unit, so a mark bends with the road instead of
                // cutting across a curve. A mark 1.2 long gets 2 steps.
                int steps = std::clamp(static_cast<int>((end - start) / 0.5f), 1, 256);
                std::vector<uint32_t> left, right;
                for (int k = 0; k <= steps; ++k) {
                    PathFrame f = FrameAt(path, start + (end - start) * k / steps);
                    Vec3 c = f.position + f.right * x + f.up * 0.012f;
                    left.push_back(b.Vertex(c - f.right * mw, f.up, {0, f.distance}));
                    right.push_back(b.Vertex(c + f.right * mw, f.up, {1, f.distance}));
                }
                for (int k = 0; k < steps; ++k)
                    b.Quad(left[k], right[k], right[k + 1], left[k + 1]);
            }
        }
    }
    b.color = base;
}

// ---------------------------------------------------------------- descriptions

namespace {

// What one description may ask for. A mesh is a prop or a stretch of road: its points lie within
// a kilometre of its origin, and no mesh needs more vertices than this.
constexpr size_t kMaxPoints = 4096;
constexpr float kMaxReach = 1000.0f;
constexpr uint32_t kMaxVertices = 1u << 20;

bool InReach(const float* p, int n, std::string& error) {
    // Written as "not within reach" so that a NaN, for which every comparison is false, is refused
    // too.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(p[i]) <= kMaxReach)) {
            error = "coordinate " + std::to_string(p[i]) + " is farther than " +
                    std::to_string(int(kMaxReach)) + " from the mesh's origin";
            return false;
        }
    return true;
}

// The share of segments the description being generated keeps (below 1 for a lighter copy).
float& SegmentShare() {
    // GenerateMesh sets this for each pass and puts the old value back. It is read by Reader::Int
    // for segment counts and by the composite entry to choose parts.
    static float detail = 1;
    return detail;
}

// Reads the fields of one description object and reports problems to the context. It holds
// references only, so it must not outlive the JSON or the context.
struct Reader {
    const Json& j;
    LoadContext& ctx;

    bool Has(const char* key) const { return j.contains(key); }
    float Num(const char* key, float def) const {
        float v = def;
        ReadMember(j, key, v, ctx);
        return v;
    }
    // Sizes and counts are clamped into a sane range so a typo cannot ask for a billion vertices.
    float Size(const char* key, float def, float lo = 0.0f, float hi = 1000.0f) const {
        float v = Num(key, def);
        if (v < lo || v > hi) {
            ctx.Error(key, "value " + std::to_string(v) + " out of range, clamped");
            v = std::clamp(v, lo, hi);
        }
        return v;
    }
    // `segments`: a count of segments or sides, fewer in a lighter copy (never under `lo`).
    int Int(const char* key, int def, int lo, int hi, bool segments = false) const {
        // Read as 64 bits and clamped before narrowing, so 5000000000 becomes `hi` and not some
        // wrapped number.
        int64_t v = def;
        if (!ReadMember(j, key, v, ctx)) v = def;
        if (v < lo || v > hi) {
            ctx.Error(key, "value " + std::to_string(v) + " out of range " + std::to_string(lo) + ".." +
                               std::to_string(hi) + ", clamped");
            v = std::clamp<int64_t>(v, lo, hi);
        }
        float share = SegmentShare();
        // Scaled after the range check, so an error names the value that was written. With a share
        // of 0.3, 24 segments become 7, while 4 would round to 1 and are held at a `lo` of 3.
        if (segments && share < 1)
            v = std::max<int64_t>(lo, static_cast<int64_t>(static_cast<float>(v) * share + 0.5f));
        return static_cast<int>(v);
    }
    int Count(const char* key, int def, int lo, int hi) const { return Int(key, def, lo, hi, true); }
    bool Bool(const char* key, bool def) const {
        bool v = def;
        ReadMember(j, key, v, ctx);
        return v;
    }
    template <int N>
    glm::vec<N, float> Vec(const char* key, glm::vec<N, float> def) const {
        if (!j.contains(key)) return def;
        glm::vec<N, float> v;
        std::string error;
        // A single number fills all components, so "scale": 2 means (2, 2, 2).
        if (j[key].is_number() && N > 1) {
            float s = 0;
            return ReadMember(j, key, s, ctx) ? glm::vec<N, float>(s) : def;
        }
        // Read into a separate vector, so a bad array gives the whole default and not a mix of
        // both.
        if (!ReadFloats(j[key], &v[0], N, error)) {
            ctx.Error(key, error);
            return def;
        }
        return v;
    }
    Color Col(const char* key, Color def) const {
        return ColOf(j.contains(key) ? &j[key] : nullptr, key, def);
    }
    Color ColOf(const Json* value, const char* key, Color def) const {
        if (!value) return def;
        Color c;
        std::string error;
        if (!ReadColor(*value, c, error)) {
            ctx.Error(key, error);
            return def;
        }
        return c;
    }
    // A point is either [x, y] or an object with "p" and an optional "color". A bad point is
    // reported and left out, and the rest close up, so positions in the result can differ from
    // those in the JSON.
    std::vector<ProfilePoint> Profile(const char* key) const {
        std::vector<ProfilePoint> out;
        if (!j.contains(key)) return out;
        const Json& a = j[key];
        if (!a.is_array()) {
            ctx.Error(key, "expected an array of [x, y] points");
            return out;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            ProfilePoint p;
            const Json& e = a[i];
            std::string error;
            const Json* pt = &e;
            if (e.is_object()) {
                if (!e.contains("p")) {
                    ctx.Error(std::string(key) + "[" + std::to_string(i) + "]",
                              "a profile point object needs \"p\"");
                    continue;
                }
                pt = &e["p"];
                if (e.contains("color")) {
                    p.color = ColOf(&e["color"], key, Color(1));
                    p.hasColor = true;
                }
            }
            if (!ReadFloats(*pt, &p.point[0], 2, error) || !InReach(&p.point[0], 2, error)) {
                ctx.Error(std::string(key) + "[" + std::to_string(i) + "]", error);
                continue;
            }
            out.push_back(p);
        }
        if (out.size() > kMaxPoints) {
            ctx.Error(key, std::to_string(out.size()) + " points; only the first " +
                               std::to_string(kMaxPoints) + " are used");
            out.resize(kMaxPoints);
        }
        return out;
    }
    std::vector<Vec3> Points3(const char* key) const {
        std::vector<Vec3> out;
        if (!j.contains(key)) return out;
        const Json& a = j[key];
        if (!a.is_array()) {
            ctx.Error(key, "expected an array of [x, y, z] points");
            return out;
        }
        if (a.size() > kMaxPoints)
            ctx.Error(key, std::to_string(a.size()) + " points; only the first " +
                               std::to_string(kMaxPoints) + " are used");
        // The limit counts entries of the array, bad ones included, so an overlong list is not
        // read through to its end.
        for (size_t i = 0; i < a.size() && i < kMaxPoints; ++i) {
            Vec3 p;
            std::string error;
            if (ReadFloats(a[i], &p[0], 3, error) && InReach(&p[0], 3, error))
                out.push_back(p);
            else
                ctx.Error(std::string(key) + "[" + std::to_string(i) + "]", error);
        }
        return out;
    }
    std::vector<Color> Colors(const char* key) const {
        std::vector<Color> out;
        if (!j.contains(key)) return out;
        if (!j[key].is_array()) {
            ctx.Error(key, "expected an array of colours");
            return out;
        }
        // A bad colour becomes white instead of being dropped, so the colours after it keep their
        // places.
        for (const Json& e : j[key])
            out.push_back(ColOf(&e, key, Color(1)));
        return out;
    }
};

using Generator = std::function<void(MeshBuilder&, const Reader&, std::vector<Mesh::BlendShape>&)>;

// Counts mesh files being loaded from within one another. Parts nested in a composite do not raise
// it.
int& CompositeDepth() {
    static int depth = 0;
    return depth;
}

// Declared ahead because the two need each other: the composite entry of the table calls Generate,
// and Generate looks up the table.
void Generate(MeshBuilder& b, const Json& j, LoadContext& ctx, std::vector<Mesh::BlendShape>& shapes);

// Built on the first call and then kept. An entry reads its fields and calls the matching shape;
// the last parameter matters only to those that make or pass on blend shapes. A new generator
// needs an entry here and nothing else to be found by name.
const std::map<std::string, Generator>& Generators() {
    static const std::map<std::string, Generator> table = {
        {"box", [](MeshBuilder& b, const Reader& r,
                   auto&) { Shapes::Box(b, r.Vec<3>("size", Vec3(1)), r.Bool("metricUv", false)); }},
        {"roundedBox",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::RoundedBox(b, r.Vec<3>("size", Vec3(1)), r.Size("radius", 0.1f),
                                r.Count("segments", 3, 1, 16));
         }},
        {"cylinder",
         [](MeshBuilder& b, const Reader& r, auto&) {
             // "radius" is the default for both ends, so a plain cylinder needs one value and a
             // tapered one can override either end.
             float radius = r.Size("radius", 0.5f);
             float h = r.Size("height", 1);
             // The shift is multiplied on the right, so it acts in the cylinder's own space,
             // before the part's rotation and scale.
             Mat4 saved = b.transform;
             if (r.Bool("centered", false))
                 b.transform = b.transform * glm::translate(Mat4(1), Vec3(0, -h / 2, 0));
             Shapes::Cylinder(b, r.Size("radiusBottom", radius), r.Size("radiusTop", radius), h,
                              r.Count("segments", 24, 3, 256), r.Bool("capBottom", true),
                              r.Bool("capTop", true));
             b.transform = saved;
         }},
        {"cone",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Cylinder(b, r.Size("radius", 0.5f), 0, r.Size("height", 1),
                              r.Count("segments", 24, 3, 256), r.Bool("capBottom", true), false);
         }},
        {"sphere",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Sphere(b, r.Size("radius", 0.5f), r.Count("segments", 24, 3, 256),
                            r.Count("rings", 12, 2, 128));
         }},
        {"capsule",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Capsule(b, r.Size("radius", 0.25f), r.Size("height", 1),
                             r.Count("segments", 16, 4, 128));
         }},
        {"torus",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Torus(b, r.Size("radius", 0.5f), r.Size("tube", 0.1f), r.Count("segments", 32, 3, 256),
                           r.Count("sides", 12, 3, 64), r.Size("sweep", 360, 1, 360));
         }},
        {"lathe",
         [](MeshBuilder& b, const Reader& r, auto&) {
             auto profile = r.Profile("profile");
             if (profile.size() < 2) r.ctx.Error("profile", "a lathe needs at least two profile points");
             // The stripe count is read with Int, so a lighter copy keeps all its stripes; Lathe
             // raises the thinned segments to at least that many.
             Shapes::Lathe(b, profile, r.Count("segments", 24, 3, 256), r.Size("smooth", 40, 0, 180),
                           r.Int("stripes", 0, 0, 64), r.Colors("stripeColors"));
         }},
        {"prism",
         [](MeshBuilder& b, const Reader& r, auto&) {
             std::vector<Vec2> poly;
             if (r.Has("star")) {
                 // "star" goes before "circle", and "circle" before "polygon". The value of
                 // "circle" is itself the number of segments.
                 Reader s{r.j["star"], r.ctx};
                 if (!r.j["star"].is_object()) {
                     r.ctx.Error("star", "expected an object");
                 } else {
                     poly = Shapes::StarPolygon(s.Int("points", 5, 2, 256), s.Size("outer", 0.5f),
                                                s.Size("inner", 0.25f), s.Num("twist", 0));
                 }
             } else if (r.Has("circle")) {
                 poly = Shapes::CirclePolygon(r.Count("circle", 24, 3, 256), r.Size("radius", 0.5f));
             } else {
                 for (auto& p : r.Profile("polygon"))
                     poly.push_back(p.point);
             }
             if (poly.size() < 3) r.ctx.Error("polygon", "a prism needs at least three points");
             Shapes::Prism(b, poly, r.Size("depth", 0.1f), r.Size("smooth", 30, 0, 180));
         }},
        {"panel",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Panel(b, r.Vec<2>("size", Vec2(1)), r.Size("radius", 0.1f), r.Size("depth", 0.05f),
                           r.Int("segments", 4, 1, 16));
         }},
        {"plane",
         [](MeshBuilder& b, const Reader& r, auto&) {
             Shapes::Plane(b, r.Vec<2>("size", Vec2(1)), r.Int("subdivisions", 1, 1, 256));
         }},
        {"sweep",
         [](MeshBuilder& b, const Reader& r, auto&) {
             auto frames = FramesAlongPolyline(r.Points3("path"), r.Vec<3>("up", Vec3(0, 1, 0)));
             if (frames.size() < 2) r.ctx.Error("path", "a sweep needs at least two path points");
             auto profile = r.Profile("profile");
             // Sweep makes two vertices per frame for each profile segment. With both lists at
             // their limit of 4096 that would be over 33 million, so the product is checked before
             // anything is built.
             if (frames.size() * profile.size() * 2 > kMaxVertices) {
                 r.ctx.Error("profile", std::to_string(profile.size()) + " profile points along " +
                                            std::to_string(frames.size()) +
                                            " path points make too many vertices");
                 return;
             }
             Shapes::Sweep(b, profile, frames, r.Bool("closed", false), r.Size("smooth", 40, 0, 180));
         }},
        {"tube",
         [](MeshBuilder& b, const Reader& r, auto&) {
             auto pts = r.Points3("points");
             if (pts.size() < 2) r.ctx.Error("points", "a tube needs at least two points");
             auto bands = r.Colors("bandColors");
             // One band colour serves for both bands, and without any the tube is white.
             Color a = bands.size() > 0 ? bands[0] : Color(1), c = bands.size() > 1 ? bands[1] : a;
             Shapes::Tube(b, pts, r.Size("radius", 0.05f), r.Count("sides", 12, 3, 64),
                          r.Size("bandLength", 0), a, c);
         }},
        {"road",
         [](MeshBuilder& b, const Reader& r, auto&) {
             RoadStyle style;
             // Works on a copy, from which the keys that Generate or this entry read themselves
             // are taken out before the style's fields are read.
             Json fields = r.j;
             for (const char* k :
                  {"generator", "path", "position", "rotation", "scale", "color", "subMesh", "name"})
                 fields.erase(k);
             TypeOf<RoadStyle>().ReadFields(&style, fields, r.ctx);
             auto frames = FramesAlongPolyline(r.Points3("path"));
             if (frames.size() < 2) r.ctx.Error("path", "a road needs at least two path points");
             BuildRoad(b, frames, style);
         }},
        {"liquid",
         [](MeshBuilder& b, const Reader& r, auto& shapes) {
             Shapes::Liquid(b, r.Size("bottomRadius", 0.3f), r.Size("topRadius", 0.35f),
                            r.Size("height", 0.8f, 0.001f), r.Int("layers", 3, 1, 8),
                            r.Count("segments", 24, 3, 128), shapes);
         }},
        {"composite",
         [](MeshBuilder& b, const Reader& r, auto& shapes) {
             if (!r.Has("parts") || !r.j["parts"].is_array()) {
                 r.ctx.Error("parts", "a composite needs an array of parts");
                 return;
             }
             const Json& parts = r.j["parts"];
             for (size_t i = 0; i < parts.size(); ++i) {
                 // Checked before each part, so a part that starts under the limit is still
                 // finished.
                 if (b.VertexCount() > kMaxVertices) {
                     r.ctx.Error("parts", "more than " + std::to_string(kMaxVertices) +
                                              " vertices; the parts from [" + std::to_string(i) +
                                              "] on are left out");
                     break;
                 }
                 LoadContext::Scope scope(r.ctx, "parts[" + std::to_string(i) + "]");
                 // A part may belong to some copies only: "minDetail" leaves it out of lighter
                 // ones, "maxDetail" out of finer ones (the mesh itself has detail 1), so a far
                 // copy can trade small pieces for one plain shape.
                 if (parts[i].is_object()) {
                     Reader part{parts[i], r.ctx};
                     float share = SegmentShare();
                     // In a copy with detail 0.3, a part with "minDetail" 0.5 is left out. A part
                     // with "maxDetail" 0.4 is missing from the mesh itself, whose detail is 1,
                     // and appears in that copy.
                     if (share < part.Size("minDetail", 0, 0, 1) || share > part.Size("maxDetail", 1, 0, 1))
                         continue;
                 }
                 Generate(b, parts[i], r.ctx, shapes);
             }
         }},
    };
    return table;
}

// Handles one description, whether a whole mesh or a part of a composite. The builder's state is
// saved first and put back at the end, also after a reported error, so one part's placement never
// reaches the next.
void Generate(MeshBuilder& b, const Json& j, LoadContext& ctx, std::vector<Mesh::BlendShape>& shapes) {
    if (!j.is_object()) {
        ctx.Error("", "a mesh description must be an object, got " + JsonTypeName(j));
        return;
    }
    Reader r{j, ctx};
    Mat4 savedTransform = b.transform;
    Color savedColor = b.color;
    int savedSub = b.CurrentSubMesh();
    Vec3 pos = r.Vec<3>("position", Vec3(0));
    Quat rot = IdentityQuat();
    if (j.contains("rotation")) {
        std::string error;
        if (!ReadQuat(j["rotation"], rot, error)) ctx.Error("rotation", error);
    }
    Vec3 scale = r.Vec<3>("scale", Vec3(1));
    // Read from right to left: scale first, then rotate, then move, then whatever the enclosing
    // part does. Colours multiply down the same way, and a part without "subMesh" stays in that of
    // its parent.
    b.transform =
        b.transform * glm::translate(Mat4(1), pos) * glm::mat4_cast(rot) * glm::scale(Mat4(1), scale);
    b.color = b.color * r.Col("color", Color(1));
    if (j.contains("subMesh")) b.SetSubMesh(r.Int("subMesh", 0, 0, 63));

    if (j.contains("mesh")) {
        // Another mesh file, placed like a part.
        if (!j["mesh"].is_string()) {
            ctx.Error("mesh", "expected a mesh path");
        } else if (CompositeDepth() > 8) {
            ctx.Error("mesh", "meshes include each other too deeply");
        } else {
            ++CompositeDepth();
            auto other = Resources::Load<Mesh>(j["mesh"].get<std::string>());
            --CompositeDepth();
            if (other)
                b.Append(*other);
            else
                ctx.Error("mesh", "cannot load mesh \"" + j["mesh"].get<std::string>() + "\"");
        }
    } else if (!j.contains("generator") || !j["generator"].is_string()) {
        ctx.Error("generator", "a mesh description needs a \"generator\" name");
    } else {
        std::string name = j["generator"].get<std::string>();
        auto& table = Generators();
        auto it = table.find(name);
        if (it == table.end())
            ctx.Error("generator", "unknown generator \"" + name + "\"");
        else
            it->second(b, r, shapes);
    }
    b.transform = savedTransform;
    b.color = savedColor;
    b.SetSubMesh(savedSub);
}

} // namespace

// Always returns a mesh; when the description is unusable it has no vertices and the errors are in
// the context. Pass 0 makes the mesh itself, and each later pass uses the detail and size read
// from "lods" at the end of the pass before.
std::shared_ptr<Mesh> GenerateMesh(const Json& description, LoadContext& ctx) {
    const Json* lods =
        description.is_object() && description.contains("lods") ? &description["lods"] : nullptr;
    if (lods && !lods->is_array()) {
        ctx.Error("lods", "expected an array of {\"detail\", \"below\"} levels");
        lods = nullptr;
    }
    // The first pass makes the mesh, each later one a lighter copy of it.
    std::shared_ptr<Mesh> mesh;
    float detail = 1, below = 1;
    std::vector<std::string> repeated;
    for (size_t level = 0;; ++level) {
        // A copy's problems in the description were told with the mesh itself.
        int errors = ctx.errors;
        // During a lighter copy, messages go to a throwaway list. The real list and the error
        // count are put back below, so a mistake in the description counts once however many
        // levels there are.
        auto* collect = mesh ? std::exchange(ctx.collect, &repeated) : ctx.collect;
        float outer = SegmentShare(); // this may be a mesh file included by a copy being made
        SegmentShare() = detail;
        MeshBuilder b;
        std::vector<Mesh::BlendShape> shapes;
        Generate(b, description, ctx, shapes);
        SegmentShare() = outer;
        std::string name;
        ReadMember(description, "name", name, ctx);
        auto built = b.Build(name);
        // Shapes cover the vertices that existed when they were made; pad to the final count.
        for (auto& shape : shapes)
            shape.deltaPositions.resize(built->positions.size(), Vec3(0.0f));
        built->blendShapes = std::move(shapes);
        // Build has already done this, but without the shapes. The second call brings them into
        // the morph box.
        built->MarkChanged();
        if (!mesh) {
            mesh = std::move(built);
        } else {
            ctx.collect = collect;
            ctx.errors = errors;
            mesh->lods.push_back({std::move(built), below});
        }
        if (!lods || level >= lods->size()) break;
        LoadContext::Scope scope(ctx, "lods[" + std::to_string(level) + "]");
        Reader next{(*lods)[level], ctx};
        bool read = next.j.is_object() && next.Has("detail") && next.Has("below");
        float lighter = read ? next.Num("detail", 0) : 0, smaller = read ? next.Num("below", 0) : 0;
        // Each level lighter than the one before and for smaller sizes, or the choice is not one.
        if (!read || !(lighter > 0 && lighter < detail) || !(smaller > 0 && smaller < below)) {
            ctx.Error("", "a level needs a \"detail\" and a \"below\" each under the level before's; it "
                          "and the levels after it are left out");
            break;
        }
        detail = lighter;
        below = smaller;
    }
    return mesh;
}

// The table is a std::map, so the names come in alphabetical order.
std::vector<std::string> MeshGeneratorNames() {
    std::vector<std::string> names;
    for (auto& [name, gen] : Generators())
        names.push_back(name);
    return names;
}

} // namespace Engine
