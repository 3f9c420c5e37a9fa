// LevelItems: a level's own cups, gates and obstacles, listed in its definition by distance along
// the road, so every level has its own placement on the shared stage roads:
//   {"at": 14, "item": "Gates/Lemon", "x": -1.5}
//   {"at": 20, "item": "Cups/Cup", "x": -1.6, "count": 5, "dx": 0.8}   (a row sweeping right)
// `at` counts from the start of the first stage; `x` is the side offset from the centre line in
// the road's own frame (the runner's offset, + to its right). A row has `count` copies `spacing`
// units apart along the road, each `dx` further to the side.
#pragma once

#include "platform/core/Reflection.h"
#include "platform/core/Template.h"

#include <string>
#include <vector>

namespace Game {

class TrackMap;

struct LevelItem {
    float at = 0;
    Engine::AssetRef<Engine::Template> item;
    float x = 0;
    int count = 1;
    float spacing = 1.4f;
    float dx = 0;

    static void Reflect(Engine::TypeBuilder<LevelItem>& t);
};

namespace LevelItems {

// Places every copy on an anchor laid on the centre line and turned along the road, under the
// "Items" child of the stage it falls on (made when missing); the template stands on the anchor
// at (x, 0, 0), so an obstacle's side is its x. Entries without a template, with a count below 1
// or beyond the road are reported (naming `levelName` and the entry) and skipped.
void Place(Engine::Scene& scene, const TrackMap& track, const std::vector<LevelItem>& items,
           const std::string& levelName);

} // namespace LevelItems

} // namespace Game
