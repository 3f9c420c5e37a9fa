/*
 * Walks each decoration kind along the whole track at a fixed spacing and places copies to the
 * left, the right or both sides. Position and yaw vary through a hash of kind, side and copy
 * number instead of a random generator, so they repeat on every build. TrackMap turns a distance
 * into a road and a pose, and also tells how near a spot lies to any stretch of road.
 */
#include "game/levels/SceneryTheme.h"

#include "game/levels/TrackMap.h"
#include "platform/core/Scene.h"

#include <cmath>
#include <cstdint>

namespace Game {

void Decoration::Reflect(Engine::TypeBuilder<Decoration>& t) {
    t.Field("item", &Decoration::item)
        .Field("every", &Decoration::every)
        .Field("first", &Decoration::first)
        .Field("side", &Decoration::side)
        .Field("jitter", &Decoration::jitter)
        .Field("sides", &Decoration::sides);
}

void SceneryTheme::Reflect(Engine::TypeBuilder<SceneryTheme>& t) {
    t.Field("skyTop", &SceneryTheme::skyTop)
        .Field("skyHorizon", &SceneryTheme::skyHorizon)
        .Field("skyBottom", &SceneryTheme::skyBottom)
        .Field("fogColor", &SceneryTheme::fogColor)
        .Field("ambientSky", &SceneryTheme::ambientSky)
        .Field("ambientGround", &SceneryTheme::ambientGround)
        .Field("ground", &SceneryTheme::ground)
        .Field("road", &SceneryTheme::road)
        .Field("decorations", &SceneryTheme::decorations);
}

namespace {

// A fixed pseudo-random number in [0, 1) for a copy: the same level gets the same scenery on
// every build, and the game's random stream is left alone.
float Scatter(uint32_t a, uint32_t b) {
    // Unsigned arithmetic wraps by definition, so the result is the same on every platform. Only
    // 24 bits are kept at the end: a float holds them exactly, so the quotient never rounds up to
    // 1.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

} // namespace

void SceneryTheme::Decorate(Engine::Scene& scene, const TrackMap& track) const {
    if (decorations.empty() || track.RoadCount() == 0) return;
    // Half the road's width and a little room.
    constexpr float Clearance = 4.9f;
    for (size_t kind = 0; kind < decorations.size(); ++kind) {
        const Decoration& d = decorations[kind];
        // Written as a negated comparison so that a NaN spacing is skipped too. The lower bound
        // also keeps the loop below from standing still or running backwards.
        if (!d.item || !(d.every > 0.5f)) continue;
        uint32_t copy = 0;
        // With first 4, every 10 and a track of 30, the copies fall at 4, 14 and 24 before jitter.
        for (double along = d.first; along <= track.Length(); along += d.every, ++copy) {
            for (int s = 0; s < 2; ++s) {
                float sign = s == 0 ? -1.0f : 1.0f;
                // Alternate puts even copies on the left and odd ones on the right, starting left
                // with copy 0.
                bool wanted = d.sides == Decoration::Sides::Both ||
                              (d.sides == Decoration::Sides::Left && s == 0) ||
                              (d.sides == Decoration::Sides::Right && s == 1) ||
                              (d.sides == Decoration::Sides::Alternate && static_cast<int>(copy % 2) == s);
                if (!wanted) continue;
                uint32_t key = static_cast<uint32_t>(kind) * 2u + static_cast<uint32_t>(s);
                // The shift is centred, the side distance only grows: with jitter 1 and side 6.5,
                // a copy moves by -0.5 to 0.5 along the road and stands 6.5 to 7.5 out. The
                // offsets added to the key give each use its own number.
                float shift = (Scatter(key, copy) - 0.5f) * d.jitter;
                float out = d.side + Scatter(key + 101u, copy) * d.jitter;
                TrackMap::Place place;
                // Jitter can push a copy past either end of the track, where At finds no place;
                // that copy is dropped.
                if (!track.At(along + shift, place)) continue;
                Engine::Vec3 forward = place.sample.direction;
                forward.y = 0;
                // A road pointing straight up or down has no horizontal heading to normalize.
                if (glm::dot(forward, forward) < 1e-8f) continue;
                forward = glm::normalize(forward);
                Engine::Vec3 right = glm::cross(Engine::Up, forward);
                Engine::Vec3 at = place.sample.position + right * (sign * out);
                if (track.DistanceFromRoad(at) < Clearance) continue;
                float yaw = Scatter(key + 202u, copy) * 360.0f;
                Engine::Quat turn = glm::angleAxis(glm::radians(yaw), Engine::Up);
                Engine::SceneObject& stage = track.Road(place.road).GetObject();
                // Looked up first so that all copies beside one road share a single parent.
                Engine::SceneObject* parent = stage.Find("Scenery");
                if (!parent) parent = &scene.CreateObject("Scenery", &stage);
                Engine::Ref<Engine::SceneObject> placed = scene.Instantiate(*d.item, at, turn);
                if (placed) placed->SetParent(parent, true);
            }
        }
    }
}

} // namespace Game

TR_DATA_ASSET(Game::SceneryTheme, "SceneryTheme")
