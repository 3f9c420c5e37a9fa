// Content as the game reads it. An input is a content path, a newline, and a text that takes
// that file's place in a scratch copy of content/; the file is then read the way the game reads
// it: templates (and a clone of them), data assets, meshes, materials, sounds and music, the
// terms, the layers, the game's scene with its checks, and levels, the stage table and the
// level system assembled into a level. The shipped file is put back afterwards.
#include "game/app/SceneValidation.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelData.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/services/Localization.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Content path -> the shipped file's place and text.
struct Shipped {
    std::string file;
    std::string text;
};
std::map<std::string, Shipped, std::less<>>& Files() {
    static std::map<std::string, Shipped, std::less<>> files;
    return files;
}

void WriteFile(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A level of the level system built in a scratch scene (the shipped first level when `level` is
// empty), as the game builds it.
void BuildLevel(std::string_view level) {
    Engine::Scene scratch;
    auto system = Engine::Resources::LoadTemplate("Levels/LevelSystem");
    if (!system || !system->Root()) return;
    scratch.AddTemplateRoots(*system);
    auto* controller = scratch.FindComponent<Game::LevelController>(true);
    auto* creator = scratch.FindComponent<Game::RuntimeLevelCreator>(true);
    if (!controller || !creator) return;
    controller->PrepareLists();
    auto data = Engine::Resources::LoadData<Game::LevelData>(level.empty() ? "Levels/Level01" : level);
    if (!data) return;
    Game::LevelManager* built = creator->CreateLevel(*data);
    scratch.DestroyImmediate(built->GetObject());
}

// Reading the game's scene or building a level takes a tenth of a second; the light build of
// this target (fuzz_ContentLight) passes those inputs over, so the files read on their own
// (meshes, materials, sounds, data) get the runs.
bool Heavy(std::string_view path) {
    return path == "StagesInfo" || path == "Scenes/Main" || path.starts_with("Levels/") ||
           path.starts_with("Stages/") || path.starts_with("Finish/") || path.starts_with("UI/");
}

void Read(const std::string& path) {
    if (path == "Layers") {
        Engine::Layers::Load();
    } else if (path.starts_with("Localization/")) {
        Engine::Localization terms;
        terms.Load(path);
    } else if (path == "StagesInfo" || path == "Levels/LevelSystem" || path.starts_with("Stages/") ||
               path.starts_with("Finish/")) {
        BuildLevel("");
    } else if (path.starts_with("Levels/Level")) {
        BuildLevel(path);
    } else if (path.starts_with("Meshes/")) {
        Engine::Resources::Load<Engine::Mesh>(path);
    } else if (path.starts_with("Materials/")) {
        Engine::Resources::Load<Engine::Material>(path);
    } else if (path.starts_with("Audio/")) {
        Engine::Resources::Load<Engine::AudioClip>(path);
    } else if (path == "Scenes/Main") {
        Game::ValidateGameScene();
    } else if (auto json = Engine::Resources::ReadJson(path)) {
        if (json->is_object() && json->contains("objects")) {
            if (auto loaded = Engine::Resources::LoadTemplate(path))
                for (const auto& root : loaded->Roots())
                    Engine::CloneTree(*root);
        } else if (json->is_object() && json->contains("type")) {
            Engine::Resources::LoadDataAsset(path);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string root = base + "/tumbler-fuzz-content-" + std::to_string(getpid());
    fs::remove_all(root);
    fs::copy(TUMBLER_CONTENT_DIR, root, fs::copy_options::recursive);
    Engine::Resources::SetContentRoot(root);
    for (const std::string& path : Engine::Resources::List()) {
        auto file = Engine::Resources::FindFile(path);
        auto text = file ? Engine::Resources::ReadFile(*file) : std::nullopt;
        if (text) Files()[path] = Shipped{*file, *text};
    }
    Engine::Layers::Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    auto shipped = Files().find(input.substr(0, newline));
    if (shipped == Files().end()) return 0;
    const std::string path = shipped->first;
#ifdef TUMBLER_FUZZ_CONTENT_LIGHT
    if (Heavy(path)) return 0;
#endif
    Engine::LogCapture quiet;
    WriteFile(shipped->second.file, input.substr(newline + 1));
    Engine::Resources::ClearCache();
    Read(path);
    WriteFile(shipped->second.file, shipped->second.text);
    if (path == "Layers") Engine::Layers::Load();
    return 0;
}
