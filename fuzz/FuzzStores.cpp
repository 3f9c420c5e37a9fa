// The desktop's two stores reading their durable file. First byte: bit 0 the save store (else the
// preferences), bit 1 the rest is sealed with a good checksum (so the body's reader is reached,
// not only the seal's), bit 2 the store owns the folder (sets a bad file aside, writes a change)
// rather than reading it only. The game's keys are then read through the installed store.
#include "game/persistence/PlayerPrefKeys.h"
#include "game/persistence/SaveData.h"
#include "game/retention/UpgradeSaveData.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/DurableFile.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileSaveFileStore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string path = base + "/tumbler-fuzz-stores-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void Clear() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Engine::LogCapture quiet;
    Clear();
    const bool save = data[0] & 1, seal = data[0] & 2, owner = data[0] & 4;
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string path = Folder() + "/" + (save ? "save.json" : "prefs.json");
    WriteFile(path, seal ? Engine::DurableFile::Seal(body) : body);
    if (save) {
        auto store = std::make_shared<Engine::FileSaveFileStore>(path, !owner);
        Engine::SaveFileStore::Install(store);
        {
            Engine::Scene scene;
            scene.CreateObject("UpgradeSave").AddComponent<Game::UpgradeSaveData>();
            scene.CreateObject("PlayerSave").AddComponent<Game::PlayerSaveData>();
            scene.RunFrame(1.0f / 60.0f);
        }
        store->Save("Fuzz", Engine::Json(1));
        store->Flush();
        Engine::SaveFileStore::Install(nullptr);
    } else {
        auto store = std::make_shared<Engine::FilePreferenceStore>(path, !owner);
        Engine::PreferenceStore::Install(store);
        Game::PlayerPrefKeys::GetLevel();
        Game::PlayerPrefKeys::GetCoin();
        Game::PlayerPrefKeys::GetLastLoginRewardClaimDate();
        Game::PlayerPrefKeys::GetLoginRewardsDay();
        Game::PlayerPrefKeys::GetPlayerName();
        store->SetInt("Fuzz", 1);
        store->Flush();
        Engine::PreferenceStore::Install(nullptr);
    }
    return 0;
}
