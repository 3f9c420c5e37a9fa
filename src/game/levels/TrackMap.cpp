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
}

TrackMap::Nearest TrackMap::NearestOnCentreLine(Engine::Vec3 point, double from, double to) const {
    if (_centre.empty()) BuildCentreLine();
    Nearest best;
    if (_centre.size() < 2) return best;
    const int last = static_cast<int>(_centre.size()) - 1;
    int lo = std::clamp(static_cast<int>(std::floor(from / CentreStep)), 0, last - 1);
    int hi = std::clamp(static_cast<int>(std::ceil(to / CentreStep)), lo + 1, last);
    for (int i = lo; i < hi; ++i) {
        Engine::Vec3 a = _centre[static_cast<size_t>(i)], b = _centre[static_cast<size_t>(i) + 1];
        float ux = b.x - a.x, uz = b.z - a.z;
        float length2 = ux * ux + uz * uz;
        float px = point.x - a.x, pz = point.z - a.z;
        float t = length2 > 1e-12f ? std::clamp((px * ux + pz * uz) / length2, 0.0f, 1.0f) : 0.0f;
        float dx = px - ux * t, dz = pz - uz * t;
        float d2 = dx * dx + dz * dz;
        if (d2 < best.distance2) {
            float length = std::sqrt(length2);
            // Right of the direction u about +y: cross(up, u) = (u.z, 0, -u.x).
            best.side = length > 1e-6f ? (px * uz - pz * ux) / length : 0.0f;
            best.distance2 = d2;
            best.along = std::min(Length(), (i + static_cast<double>(t)) * CentreStep);
            best.found = true;
        }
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
