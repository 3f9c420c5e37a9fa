/*
 * Turns a level's item list into objects standing on its roads. Place spreads each entry into
 * copies by distance, asks the TrackMap which road and pose lie at that distance, and hangs each
 * copy on an anchor of its own under that road's "Items" child. The track must already be laid,
 * since anchors take their world pose from it. A bad entry costs only itself: the loop reports it
 * and goes on with the next.
 */
#include "game/levels/LevelItems.h"

#include "game/levels/TrackMap.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <cstdio>

namespace Game {

void LevelItem::Reflect(Engine::TypeBuilder<LevelItem>& t) {
    t.Field("at", &LevelItem::at)
        .Field("item", &LevelItem::item)
        .Field("x", &LevelItem::x)
        .Field("count", &LevelItem::count)
        .Field("spacing", &LevelItem::spacing)
        .Field("dx", &LevelItem::dx);
}

namespace LevelItems {

namespace {

Engine::SceneObject& ItemsOf(Engine::SceneObject& stage) {
    if (Engine::SceneObject* items = stage.Find("Items")) return *items;
    return stage.GetScene()->CreateObject("Items", &stage);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

void Place(Engine::Scene& scene, const TrackMap& track, const std::vector<LevelItem>& items,
           const std::string& levelName) {
    int placed = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const LevelItem& entry = items[i];
        const std::string where = levelName + ": items[" + std::to_string(i) + "]";
        if (!entry.item) continue; // the loader has reported the template it could not load
        if (entry.count < 1) {
            Engine::Log::Error(where + ": count " + std::to_string(entry.count) + " places nothing");
            continue;
        }
        const std::string name = entry.item->Root() ? entry.item->Root()->Name() : "Item";
        for (int k = 0; k < entry.count; ++k) {
            // Worked out from k and not summed, so rounding does not build up along a row: at 20
            // with spacing 1.4 gives 20, 21.4, 22.8.
            double distance = static_cast<double>(entry.at) + static_cast<double>(k) * entry.spacing;
            TrackMap::Place place;
            if (!track.At(distance, place)) {
                Engine::Log::Error(where + " (" + entry.item.path + "): at " + Number(distance) +
                                   " is not on the road (0 to " + Number(track.Length()) + "); skipped");
                // Gives up the rest of the row, so a row running off the road logs one error and
                // not one per copy; copies already placed stay.
                break;
            }
            Engine::SceneObject& stage = track.Road(place.road).GetObject();
            Engine::Vec3 heading = place.sample.direction;
            // Dropping the slope keeps items upright on a hill. A vertical road leaves a zero
            // vector, which cannot be normalized, hence the length test below.
            heading.y = 0;
            Engine::Quat turn = glm::dot(heading, heading) > 1e-8f
                                    ? Engine::LookRotation(glm::normalize(heading))
                                    : Engine::IdentityQuat();
            Engine::SceneObject& anchor =
                scene.CreateObject(name + std::to_string(++placed), &ItemsOf(stage));
            anchor.SetPose(place.sample.position, turn);
            // With x -1.6 and dx 0.8, five copies stand at -1.6, -0.8, 0, 0.8 and 1.6.
            float side = entry.x + static_cast<float>(k) * entry.dx;
            Engine::Vec3 at = anchor.TransformPoint(Engine::Vec3(side, 0.0f, 0.0f));
            Engine::Ref<Engine::SceneObject> copy = scene.Instantiate(*entry.item, at, turn);
            if (copy) copy->SetParent(&anchor, true);
        }
    }
}

} // namespace LevelItems

} // namespace Game
