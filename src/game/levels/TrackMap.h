// TrackMap: a level's road as one distance scale. The stage roads are laid end to end, so a
// distance from the start of the first road names one point of one stage; items and roadside
// decorations are placed by that distance.
#pragma once

#include "platform/spline/SplinePath.h"

#include <vector>

namespace Game {

class TrackMap {
public:
    struct Place {
        int road = -1; // index into the roads given
        Engine::SplineSample sample;
    };

    explicit TrackMap(std::vector<Engine::SplinePath*> roads);

    // Whole length of the roads, world units.
    double Length() const { return _starts.empty() ? 0.0 : _starts.back(); }
    int RoadCount() const { return static_cast<int>(_roads.size()); }
    Engine::SplinePath& Road(int index) const { return *_roads[static_cast<size_t>(index)]; }
    // The point `distance` units from the start; false outside [0, Length()].
    bool At(double distance, Place& out) const;
    // The point of the centre line nearest to `point` (on the ground plane) between two
    // distances: its distance from the start, and how far the point lies to the side of it
    // (+ to the right of the road's direction), measured on the centre line sampled every
    // quarter unit. False for an empty track.
    bool Locate(Engine::Vec3 point, double from, double to, double& distance, float& side) const;
    // Ground distance from the point to the nearest point of the centre line (very large for an
    // empty track).
    float DistanceFromRoad(Engine::Vec3 point) const;

private:
    static constexpr double CentreStep = 0.25;
    struct Nearest {
        bool found = false;
        double along = 0;
        float side = 0;
        float distance2 = 1e30f;
    };
    // Runs of BlockSegments segments of the centre line, each with a circle (on the ground plane)
    // that holds its points: a search passes over a run whose circle lies clearly farther than
    // the nearest segment found so far.
    static constexpr int BlockSegments = 8;
    struct Block {
        float x = 0, z = 0, radius = 0;
    };
    void BuildCentreLine() const;
    Nearest NearestOnCentreLine(Engine::Vec3 point, double from, double to) const;

    std::vector<Engine::SplinePath*> _roads;
    // Centre-line points CentreStep apart and their runs, made on the first Locate.
    mutable std::vector<Engine::Vec3> _centre;
    mutable std::vector<Block> _blocks;
    std::vector<double> _starts; // distance at the start of each road, then the total
};

} // namespace Game
