// A level's own items: laid along the stage roads by distance and side, on anchors turned along
// the road under the stage they fall on; rows, sides and bad entries; the track's distance scale.
#include "LevelFixture.h"

#include "game/levels/LevelItems.h"
#include "game/levels/LevelManager.h"
#include "game/levels/TrackMap.h"
#include "game/runner/Obstacle.h"

#include <cmath>
#include <random>

using namespace Engine;
using Game::LevelData;
using Game::LevelManager;
using Testing::ExpectNear;

namespace {

class LevelItemsTest : public Testing::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        WriteRoad("Stages/North", "North", {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
        WriteRoad("Stages/Bend", "Bend", {{0, 0, 0}, {0, 0, 4}, {2, 0, 8}, {6, 0, 10}, {10, 0, 10}});
        WriteStagesInfo(R"({"id": "n", "name": "North"}, {"id": "b", "name": "Bend"})");
        dir.Write("Items/Marker.json", R"({"objects": [{"name": "Marker"}]})");
        dir.Write(
            "Items/Hand.json",
            R"({"objects": [{"name": "Hand", "components": [{"type": "Obstacle", "fields": {"obstacleType": "Hand"}}]}]})");
    }
    // A definition read from a file, as the game reads it.
    std::shared_ptr<LevelData> Load(const std::string& items) {
        dir.Write("Levels/L.json",
                  R"({"type": "LevelData", "fields": {"levelID": 4, "stageIDs": "n, b", "items": [)" + items +
                      "]}}");
        Resources::ClearCache();
        return std::dynamic_pointer_cast<LevelData>(Resources::LoadDataAsset("Levels/L"));
    }
    static std::vector<SceneObject*> Placed(SceneObject& stage, const std::string& name) {
        std::vector<SceneObject*> out;
        SceneObject* items = stage.Find("Items");
        if (!items) return out;
        for (auto& anchor : items->Children())
            for (auto& child : anchor->Children())
                if (child->Name() == name) out.push_back(child.get());
        return out;
    }
};

TEST_F(LevelItemsTest, ItemsStandOnTheRoadByDistanceAndSideUnderTheStageTheyFallOn) {
    auto data = Load(R"({"at": 5, "item": "Items/Marker", "x": 1.5},
                        {"at": 8, "item": "Items/Marker", "x": 0, "count": 3, "spacing": 2, "dx": -1})");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->items.size(), 2u);
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*data);
    EXPECT_EQ(log.Count(Log::Level::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    SceneObject& north = level->GetObject().Child(0);
    SceneObject& bend = level->GetObject().Child(1);

    // On the north road, + is to the right of the heading (+x here).
    std::vector<SceneObject*> onNorth = Placed(north, "Marker");
    ASSERT_EQ(onNorth.size(), 3u);
    ExpectNear(onNorth[0]->Position(), Vec3(1.5f, 0, 5));
    ExpectNear(onNorth[1]->Position(), Vec3(0, 0, 8));
    ExpectNear(onNorth[2]->Position(), Vec3(-1, 0, 10));
    // The row's third copy is 2 units into the bend, 2 to the left, on an anchor turned along it.
    std::vector<SceneObject*> onBend = Placed(bend, "Marker");
    ASSERT_EQ(onBend.size(), 1u);
    SplineSample at = level->splineList[1]->Evaluate(2.0 / level->splineList[1]->Length());
    Vec3 right = glm::normalize(glm::cross(Up, at.direction));
    ExpectNear(onBend[0]->Position(), at.position - right * 2.0f, 2e-3f);
    ExpectNear(onBend[0]->Parent()->Forward(), glm::normalize(Vec3(at.direction.x, 0, at.direction.z)),
               2e-3f);
    EXPECT_NEAR(onBend[0]->LocalPosition().x, -2.0f, 1e-4f);
}

TEST_F(LevelItemsTest, AnObstaclesSideIsItsPlaceAcrossTheRoad) {
    auto data =
        Load(R"({"at": 12, "item": "Items/Hand", "x": -2}, {"at": 3, "item": "Items/Hand", "x": 2.5})");
    auto& creator = MakeCreator();
    LevelManager* level = creator.CreateLevel(*data);
    std::vector<Game::Obstacle*> hands;
    level->GetObject().GetComponentsInChildren(hands);
    ASSERT_EQ(hands.size(), 2u);
    std::sort(hands.begin(), hands.end(), [](auto* a, auto* b) { return a->SideX() < b->SideX(); });
    EXPECT_NEAR(hands[0]->SideX(), -2.0f, 1e-4f);
    EXPECT_NEAR(hands[1]->SideX(), 2.5f, 1e-4f);
}

TEST_F(LevelItemsTest, BadEntriesAreReportedAndTheRestIsPlaced) {
    auto data = Load(R"({"at": 2, "item": "Items/Marker", "count": 0},
                        {"at": 18, "item": "Items/Marker", "count": 40},
                        {"at": 4, "item": "Items/Nothing"},
                        {"at": 6, "item": "Items/Marker", "x": 1})");
    ASSERT_TRUE(data);
    auto& creator = MakeCreator();
    LogCapture log;
    LevelManager* level = creator.CreateLevel(*data);
    EXPECT_EQ(log.Count(Log::Level::Error, "items[0]: count 0 places nothing"), 1);
    // A row running off the end keeps the copies that fit and reports the first that does not.
    EXPECT_EQ(log.Count(Log::Level::Error, "items[1] (Items/Marker): at "), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "is not on the road"), 1);
    size_t markers = Placed(level->GetObject().Child(0), "Marker").size() +
                     Placed(level->GetObject().Child(1), "Marker").size();
    double road = level->splineList[0]->Length() + level->splineList[1]->Length();
    EXPECT_EQ(markers, 1u + static_cast<size_t>(std::floor((road - 18) / 1.4)) + 1u);
}

class TrackMapTest : public Testing::SceneTest {};

TEST_F(TrackMapTest, DistancesAndSidesReadBackAcrossRoads) {
    auto& a = scene->CreateObject("A").AddComponent<SplinePath>();
    a.SetPoints({{0, 0, 0}, {0, 0, 10}});
    auto& b = scene->CreateObject("B").AddComponent<SplinePath>();
    b.SetPoints({{0, 0, 10}, {0, 0, 14}, {4, 0, 18}, {10, 0, 18}});
    Game::TrackMap track({&a, &b});
    EXPECT_NEAR(track.Length(), a.Length() + b.Length(), 1e-6);
    Game::TrackMap::Place place;
    ASSERT_TRUE(track.At(10.0, place));
    EXPECT_EQ(place.road, 1); // where two roads meet, the later one
    EXPECT_FALSE(track.At(track.Length() + 0.1, place));
    EXPECT_FALSE(track.At(-0.1, place));
    for (double d : {2.0, 9.0, 13.0, 16.5, 20.0}) {
        for (float side : {-2.5f, 0.0f, 1.5f}) {
            ASSERT_TRUE(track.At(d, place));
            Vec3 right = glm::normalize(glm::cross(Up, place.sample.direction));
            double at = 0;
            float readSide = 0;
            ASSERT_TRUE(track.Locate(place.sample.position + right * side, 0, track.Length(), at, readSide));
            // Read on the centre line sampled every quarter unit.
            EXPECT_NEAR(at, d, 0.1) << d << " " << side;
            EXPECT_NEAR(readSide, side, 0.05) << d << " " << side;
            EXPECT_NEAR(track.DistanceFromRoad(place.sample.position + right * side), std::fabs(side), 0.05);
        }
    }
    Game::TrackMap empty({});
    double at = 0;
    float side = 0;
    EXPECT_FALSE(empty.Locate(Vec3(0), 0, 1, at, side));
}

// The search passes over runs of the centre line that cannot hold the answer; what it finds is
// what comparing every segment in the range finds, to the bit: the nearest, the first of equals.
TEST_F(TrackMapTest, LocateFindsWhatComparingEverySegmentFinds) {
    auto& road = scene->CreateObject("Hairpin").AddComponent<SplinePath>();
    road.SetPoints({{0, 0, 0}, {0, 0, 20}, {6, 0, 28}, {12, 0, 20}, {12, 0, 0}, {30, 0, -4}});
    Game::TrackMap track({&road});
    // The centre line as the map samples it, searched segment by segment.
    std::vector<Vec3> centre;
    Game::TrackMap::Place place;
    for (int i = 0; i <= static_cast<int>(std::ceil(track.Length() / 0.25)); ++i)
        if (track.At(std::min(i * 0.25, track.Length()), place)) centre.push_back(place.sample.position);
    auto everySegment = [&](Vec3 p, double from, double to, double& at, float& side) {
        const int last = static_cast<int>(centre.size()) - 1;
        int lo = std::clamp(static_cast<int>(std::floor(from / 0.25)), 0, last - 1);
        int hi = std::clamp(static_cast<int>(std::ceil(to / 0.25)), lo + 1, last);
        float best = 1e30f;
        for (int i = lo; i < hi; ++i) {
            Vec3 a = centre[static_cast<size_t>(i)], b = centre[static_cast<size_t>(i) + 1];
            float ux = b.x - a.x, uz = b.z - a.z, length2 = ux * ux + uz * uz;
            float px = p.x - a.x, pz = p.z - a.z;
            float t = length2 > 1e-12f ? std::clamp((px * ux + pz * uz) / length2, 0.0f, 1.0f) : 0.0f;
            float dx = px - ux * t, dz = pz - uz * t, d2 = dx * dx + dz * dz;
            if (d2 < best) {
                float length = std::sqrt(length2);
                side = length > 1e-6f ? (px * uz - pz * ux) / length : 0.0f;
                best = d2;
                at = std::min(track.Length(), (i + static_cast<double>(t)) * 0.25);
            }
        }
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-10, 40), z(-15, 40);
    std::uniform_real_distribution<double> along(-5, track.Length() + 5);
    // Random points and ranges, and the hairpin's centre, nearly as far from a whole arc.
    std::vector<std::tuple<Vec3, double, double>> queries{{Vec3(6, 0, 20), 0, track.Length()},
                                                          {Vec3(6, 0, 20), 18, 40}};
    for (int i = 0; i < 3000; ++i) {
        double a = along(random), b = along(random);
        queries.emplace_back(Vec3(x(random), 0, z(random)), std::min(a, b), std::max(a, b));
    }
    for (const auto& [p, from, to] : queries) {
        double at = -1, expectedAt = -1;
        float side = 0, expectedSide = 0;
        ASSERT_TRUE(track.Locate(p, from, to, at, side));
        everySegment(p, from, to, expectedAt, expectedSide);
        ASSERT_EQ(at, expectedAt) << p.x << " " << p.z << " in " << from << ".." << to;
        ASSERT_EQ(side, expectedSide) << p.x << " " << p.z << " in " << from << ".." << to;
    }
}

} // namespace
