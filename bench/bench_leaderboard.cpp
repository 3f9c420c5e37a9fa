// The leaderboard's cost in the game's real scene (in the menu, the board of 7 visible rows
// shown over it), headless.
//   BM_BoardBuild: building a still board around the player: the score list, the rows' scores
//     and ranks, the player's slot. Aim: under 1 ms.
//   BM_MenuFrameWithBoard/0/x: one frame of the menu with the board shown and still;
//   BM_MenuFrameWithBoard/1/x: the same while the board climbs (rows sliding, recycled rows coming
//     in at the top, their labels and identities changing). Aim: a climb adds under 0.2 ms.
//   x = 1 also draws the frame through the headless renderer, which collects the 3D pass and
//     builds the interface's geometry (the changed labels laid out again) as the GL one does.
#include "GameScene.h"
#include "game/competition/LeaderboardPanel.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

using namespace Game;

namespace {

LeaderboardPanel* ShownBoard(Engine::Scene& scene) {
    Engine::SceneObject* o = scene.Find("UI/Canvas/Leaderboard/LeaderboardPanel");
    LeaderboardPanel* panel = o ? o->GetComponent<LeaderboardPanel>() : nullptr;
    if (!panel) return nullptr;
    panel->ShowPanel();
    // The first showing's still board, and its end check.
    for (int i = 0; i < 150; ++i) {
        Engine::Input::BeginFrame();
        scene.RunFrame(Engine::FixedStep);
    }
    return panel;
}

void BM_BoardBuild(benchmark::State& state) {
    auto scene = BenchScene::GameInMenu();
    LeaderboardPanel* panel = ShownBoard(*scene);
    if (!panel || panel->Rows() != 7) {
        state.SkipWithError("no board of 7 rows in the scene");
        return;
    }
    int32_t rank = 600;
    for (auto _ : state) {
        panel->CreateLeaderboard(rank, 1234);
        rank = rank > 2 ? rank - 1 : 600;
    }
    state.counters["rows"] = panel->Rows();
}
BENCHMARK(BM_BoardBuild)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameWithBoard(benchmark::State& state) {
    auto scene = BenchScene::GameInMenu();
    LeaderboardPanel* panel = ShownBoard(*scene);
    if (!panel) {
        state.SkipWithError("no board in the scene");
        return;
    }
    const bool climbing = state.range(0) != 0;
    const bool drawn = state.range(1) != 0;
    Engine::NullRenderer renderer;
    auto frame = [&] {
        Engine::Input::BeginFrame();
        scene->RunFrame(Engine::FixedStep);
        if (drawn) Engine::UI::DrawFrame(*scene, renderer, 1080, 1920);
    };
    // A climb long enough to go on for the whole measurement.
    if (climbing) panel->StartLeaderboard(PlayerRankData(900000, 1, 100, 100000));
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
        frame();
    if (climbing && !panel->IsClimbing()) state.SkipWithError("the climb ended during the measurement");
    state.counters["climbing"] = climbing ? 1 : 0;
}
BENCHMARK(BM_MenuFrameWithBoard)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
