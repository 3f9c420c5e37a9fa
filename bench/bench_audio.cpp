// Sound cost: rendering one second of each shipped music track from its score (what the
// streaming voice renders, a chunk at a time, from the frame's end), one chunk as a frame renders
// it, and rendering each effect's clip whole (done once, on the frames after the game starts).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStreamFeed.h"
#include "platform/audio/Score.h"
#include "platform/audio/ScorePlayer.h"
#include "platform/core/Resources.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

std::shared_ptr<AudioClip> Load(const std::string& path) {
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    return Resources::Load<AudioClip>(path);
}

const char* const kTracks[] = {"Audio/Music/Main",       "Audio/Music/Sunny",  "Audio/Music/Cloud",
                               "Audio/Music/Funfair",    "Audio/Music/Breeze", "Audio/Music/AmbianceRoad",
                               "Audio/Music/AmbianceAir"};
const char* const kEffects[] = {"Audio/Effects/CupJoined",        "Audio/Effects/GatePassed",
                                "Audio/Effects/CupLost",          "Audio/Effects/CoinLanded",
                                "Audio/Effects/CashIn",           "Audio/Effects/Success",
                                "Audio/Effects/MultiplierClaimed"};

// One second of a track, read on from where the last second ended (so every part of it counts).
void BM_MusicSecond(benchmark::State& state) {
    auto clip = Load(kTracks[state.range(0)]);
    auto reader = clip->Stream()->Open(0);
    std::vector<float> second(static_cast<size_t>(clip->SampleRate()));
    for (auto _ : state) {
        reader->Read(second, true);
        benchmark::DoNotOptimize(second.data());
    }
    state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_MusicSecond)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Reading a track's score into its notes (done when the scene loads).
void BM_LoadScore(benchmark::State& state) {
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    const char* path = kTracks[state.range(0)];
    auto json = Resources::ReadJson(path);
    for (auto _ : state) {
        LoadContext ctx(path);
        benchmark::DoNotOptimize(Score::FromJson(*json, ctx));
    }
    state.SetLabel(path);
}
BENCHMARK(BM_LoadScore)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// One chunk of the main track as the streaming voice renders it in a frame.
void BM_MusicChunk(benchmark::State& state) {
    auto clip = Load("Audio/Music/Main");
    AudioStreamFeed feed(*clip, 0.0, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(feed.Next().data());
}
BENCHMARK(BM_MusicChunk)->Unit(benchmark::kMicrosecond);

// An effect rendered whole from its score.
void BM_Effect(benchmark::State& state) {
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    const char* path = kEffects[state.range(0)];
    auto json = Resources::ReadJson(path);
    LoadContext ctx(path);
    auto score = Score::FromJson(*json, ctx);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScoreStream::RenderClip(*score, path)->Samples().data());
    state.SetLabel(path);
}
BENCHMARK(BM_Effect)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
