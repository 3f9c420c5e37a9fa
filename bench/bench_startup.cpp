// Start-up cost on the real content, headless (the browser's first frame waits on the same work).
//   BM_LoadGameScene: a cold load of the game scene ("Scenes/Main": templates, data, meshes, the
//     UI sprites and the glyphs they stamp), with every cache emptied first.
//   BM_BakeGlyph: the distance field of one glyph for the atlas, by the oversampled bake (0) and
//     by the exact per-pixel measure (1), over the icon and text glyphs of the first screens.
#include "game/app/GameApp.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Statics.h"
#include "platform/render/Font.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SaveFileStore.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>

namespace {

void BM_LoadGameScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Font::SetSearchPaths(Engine::Font::DefaultSearchPaths()); // drops the baked glyphs
        Engine::Statics::ResetAll();
        Engine::Log::SetPrintLevel(Engine::Log::Level::Error);
        Engine::PreferenceStore::Install(std::make_shared<Engine::MemoryPreferenceStore>());
        Engine::SaveFileStore::Install(std::make_shared<Engine::MemorySaveFileStore>());
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        state.ResumeTiming();
        Engine::Layers::Load();
        auto scene = Game::CreateGameScene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

void BM_BakeGlyph(benchmark::State& state) {
    struct Glyph {
        Engine::Font::Face face;
        uint32_t codepoint;
    };
    const Glyph glyphs[] = {{Engine::Font::Face::Icons, 0xF25A}, {Engine::Font::Face::Icons, 0xF013},
                            {Engine::Font::Face::Icons, 0xF1EB}, {Engine::Font::Face::Icons, 0xF0D6},
                            {Engine::Font::Face::Bold, '$'},     {Engine::Font::Face::Bold, '8'},
                            {Engine::Font::Face::Regular, 'a'},  {Engine::Font::Face::Regular, 'W'}};
    const bool exact = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        const Glyph& g = glyphs[i++ % std::size(glyphs)];
        auto image = Engine::Font::Get(g.face).BakeGlyphImage(g.codepoint, exact);
        benchmark::DoNotOptimize(image.field.values.data());
    }
}
BENCHMARK(BM_BakeGlyph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
