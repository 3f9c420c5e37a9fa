#include "game/levels/TrackMap.h"

#include <algorithm>
#include <cmath>

namespace Game {

TrackMap::TrackMap(std::vector<Engine::SplinePath*> roads) : _roads(std::move(roads)) {
    std::erase(_roads, nullptr);
    double total = 0;
    for (Engine::SplinePath* road : _roads) {
        _starts.push_back(total);
        total += road->Length();
    }
    _starts.push_back(total);
}

bool TrackMap::At(double distance, Place& out) const {
    if (_roads.empty() || !(distance >= 0.0) || distance > Length()) return false;
    // The last road whose start is not beyond the distance (a point where two roads meet belongs
    // to the later one).
    auto after = std::upper_bound(_starts.begin(), _starts.end() - 1, distance);
    int road = static_cast<int>(after - _starts.begin()) - 1;
    road = std::clamp(road, 0, static_cast<int>(_roads.size()) - 1);
    const Engine::SplinePath& path = *_roads[static_cast<size_t>(road)];
    double length = path.Length();
    double percent =
        length > 0.0 ? std::clamp((distance - _starts[static_cast<size_t>(road)]) / length, 0.0, 1.0) : 0.0;
    out.road = road;
    path.Evaluate(percent, out.sample);
    return true;
}

void TrackMap::BuildCentreLine() const {
    _centre.clear();
    int count = static_cast<int>(std::ceil(Length() / CentreStep)) + 1;
    _centre.reserve(static_cast<size_t>(count));
    Place place;
    for (int i = 0; i < count; ++i)
        if (At(std::min(i * CentreStep, Length()), place)) _centre.push_back(place.sample.position);
    _blocks.clear();
    const int segments = static_cast<int>(_centre.size()) - 1;
    for (int first = 0; first < segments; first += BlockSegments) {
        const int last = std::min(first + BlockSegments, segments); // the run's last point
        float minX = _centre[static_cast<size_t>(first)].x, maxX = minX;
        float minZ = _centre[static_cast<size_t>(first)].z, maxZ = minZ;
        for (int i = first; i <= last; ++i) {
            const Engine::Vec3& p = _centre[static_cast<size_t>(i)];
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        Block block{(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f, 0.0f};
        for (int i = first; i <= last; ++i) {
            const Engine::Vec3& p = _centre[static_cast<size_t>(i)];
            block.radius = std::max(block.radius, std::hypot(p.x - block.x, p.z - block.z));
        }
        // A little larger than measured, so rounding never passes over a run that holds the answer.
        block.radius = block.radius * 1.001f + 1e-3f;
        _blocks.push_back(block);
    }
}

TrackMap::Nearest TrackMap::NearestOnCentreLine(Engine::Vec3 point, double from, double to) const {
    if (_centre.empty()) BuildCentreLine();
    Nearest best;
    if (_centre.size() < 2) return best;
    const int last = static_cast<int>(_centre.size()) - 1;
    int lo = std::clamp(static_cast<int>(std::floor(from / CentreStep)), 0, last - 1);
    int hi = std::clamp(static_cast<int>(std::ceil(to / CentreStep)), lo + 1, last);
    // The nearest segment, the first of equally near ones, whatever order the runs are searched in.
    int bestIndex = hi;
    auto consider = [&](int i) {
        Engine::Vec3 a = _centre[static_cast<size_t>(i)], b = _centre[static_cast<size_t>(i) + 1];
        float ux = b.x - a.x, uz = b.z - a.z;
        float length2 = ux * ux + uz * uz;
        float px = point.x - a.x, pz = point.z - a.z;
        float t = length2 > 1e-12f ? std::clamp((px * ux + pz * uz) / length2, 0.0f, 1.0f) : 0.0f;
        float dx = px - ux * t, dz = pz - uz * t;
        float d2 = dx * dx + dz * dz;
        if (d2 < best.distance2 || (best.found && d2 == best.distance2 && i < bestIndex)) {
            float length = std::sqrt(length2);
            // Right of the direction u about +y: cross(up, u) = (u.z, 0, -u.x).
            best.side = length > 1e-6f ? (px * uz - pz * ux) / length : 0.0f;
            best.distance2 = d2;
            best.along = std::min(Length(), (i + static_cast<double>(t)) * CentreStep);
            best.found = true;
            bestIndex = i;
        }
    };
    auto gap = [&](int block) {
        const Block& b = _blocks[static_cast<size_t>(block)];
        const float dx = point.x - b.x, dz = point.z - b.z;
        return std::sqrt(dx * dx + dz * dz) - b.radius;
    };
    auto search = [&](int block) {
        const int end = std::min(hi, (block + 1) * BlockSegments);
        for (int i = std::max(lo, block * BlockSegments); i < end; ++i)
            consider(i);
    };
    // The run nearest the point first, so the others mostly compare with a close answer. A short
    // search (most are) keeps each run's gap from the first look.
    const int firstBlock = lo / BlockSegments, lastBlock = (hi - 1) / BlockSegments;
    constexpr int KeptGaps = 64;
    float gaps[KeptGaps];
    const bool kept = lastBlock - firstBlock < KeptGaps;
    int nearest = firstBlock;
    float nearestGap = 0;
    for (int block = firstBlock; block <= lastBlock; ++block) {
        const float g = gap(block);
        if (kept) gaps[block - firstBlock] = g;
        if (block == firstBlock || g < nearestGap) nearest = block, nearestGap = g;
    }
    search(nearest);
    for (int block = firstBlock; block <= lastBlock; ++block) {
        if (block == nearest) continue;
        // Clearly farther than the answer so far: none of its segments can be nearer or as near
        // (the runs' circles are drawn a little large, so rounding never passes over the answer).
        const float g = kept ? gaps[block - firstBlock] : gap(block);
        if (g > 0.0f && g * g > best.distance2 * 1.001f + 1e-4f) continue;
        search(block);
    }
    return best;
}

bool TrackMap::Locate(Engine::Vec3 point, double from, double to, double& distance, float& side) const {
    Nearest nearest = NearestOnCentreLine(point, from, to);
    if (!nearest.found) return false;
    distance = nearest.along;
    side = nearest.side;
    return true;
}

float TrackMap::DistanceFromRoad(Engine::Vec3 point) const {
    Nearest nearest = NearestOnCentreLine(point, 0.0, Length());
    return nearest.found ? std::sqrt(nearest.distance2) : 1e30f;
}

} // namespace Game
