// The browser's stores: the text kept under one storage name, read by the preference store or the
// save store (first byte: which), then the game's keys read through them and a change flushed.
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/core/Log.h"
#include "platform/services/TextStorage.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Engine::LogCapture quiet;
    auto storage = std::make_shared<Engine::MemoryTextStorage>();
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        storage->Write("save", text);
        Engine::TextStorageSaveFileStore store(storage, "save");
        for (const char* key : {"UpgradeSaveupgradeSaveDataItems", "PlayerSaveplayerPosition"})
            if (auto value = store.Load(key)) Engine::JsonText::Excerpt(*value);
        store.Save("Fuzz", Engine::Json(1));
        store.Flush();
    } else {
        storage->Write("prefs", text);
        auto store = std::make_shared<Engine::TextStoragePreferenceStore>(storage, "prefs");
        Engine::PreferenceStore::Install(store);
        Game::PlayerPrefKeys::GetLevel();
        Game::PlayerPrefKeys::GetCoin();
        Game::PlayerPrefKeys::GetLastWheelRewardDate();
        Game::PlayerPrefKeys::GetPlayerName();
        store->SetInt("Fuzz", 1);
        store->Flush();
        Engine::PreferenceStore::Install(nullptr);
    }
    return 0;
}
