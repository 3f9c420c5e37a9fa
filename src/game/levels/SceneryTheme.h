// SceneryTheme: the look of a level's surroundings, a designer asset under "Themes/": sky and
// fog colours, ambient light, the ground's and the road's materials, and the roadside
// decorations (trees, parasols, lollipops... each with its own looping AutoAnimation) set along
// both sides of the road.
//   {"type": "SceneryTheme", "fields": {"skyTop": "#5fb6ee", ..., "ground": "Materials/Ground",
//     "decorations": [{"item": "Scenery/Tree", "every": 9, "side": 6.5, "jitter": 1.5}]}}
// The scene's Scenery component takes the colours; the level assembler sets the decorations.
#pragma once

#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"

#include <vector>

namespace Engine {
class Scene;
}

namespace Game {

class TrackMap;

struct Decoration {
    enum class Sides { Both = 0, Left = 1, Right = 2, Alternate = 3 };
    TR_NESTED_ENUM(Sides, {"Both", 0}, {"Left", 1}, {"Right", 2}, {"Alternate", 3})

    Engine::AssetRef<Engine::Template> item;
    float every = 10;  // units along the road between copies
    float first = 4;   // distance of the first copy from the road's start
    float side = 6.5f; // from the centre line to the copy
    float jitter = 1;  // extra side distance and along-road shift, up to this much
    Sides sides = Sides::Both;

    static void Reflect(Engine::TypeBuilder<Decoration>& t);
};

class SceneryTheme : public Engine::DataAsset {
public:
    Engine::Color skyTop = Engine::Rgb(0x5FB6EE);
    Engine::Color skyHorizon = Engine::Rgb(0xEEF7FD);
    Engine::Color skyBottom = Engine::Rgb(0xEAF4FB);
    Engine::Color fogColor = Engine::Rgb(0xEAF4FB);
    Engine::Color ambientSky = Engine::Rgb(0xE2ECF8);
    Engine::Color ambientGround = Engine::Rgb(0xD8C8BC);
    Engine::AssetRef<Engine::Material> ground;
    // Tints the roads (their vertex colours times this); none keeps the stages' own.
    Engine::AssetRef<Engine::Material> road;
    std::vector<Decoration> decorations;

    // Sets the decorations along the road, under a "Scenery" child of each stage; a copy that
    // would stand on the road (another stretch of it, on a tight turn) is left out. The places
    // depend only on the track, so a level looks the same every time it is built.
    void Decorate(Engine::Scene& scene, const TrackMap& track) const;

    static void Reflect(Engine::TypeBuilder<SceneryTheme>& t);
};

} // namespace Game
