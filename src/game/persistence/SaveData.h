// Object save system: a component derived from SaveData gets its saved fields loaded when it
// is created and saved when it is destroyed or asks for it (Save()). The fields go to the save
// file store, one entry per field, keyed by the object's name directly followed by the field's
// name (UpgradeSave + upgradeSaveDataItems -> "UpgradeSaveupgradeSaveDataItems").
// Saved fields: every reflected field of the concrete type (bases included) without NotSaved
// or Private. SaveManager does the work; it is created first (order -1000), save components
// next (-500).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

#include <string>

namespace Game {

class SaveData : public Engine::Component {
public:
    static Engine::Event<SaveData*>& OnCreated();
    static Engine::Event<SaveData*>& OnDestroyed();

    int ExecutionOrder() const override { return -500; }
    // Subclasses that override these call the base first.
    void OnCreate() override;
    void OnDestroy() override;
    // Saves the component now.
    void Save();
};

class SaveManager : public Engine::Component {
public:
    static SaveManager* Instance();

    int ExecutionOrder() const override { return -1000; }
    void OnCreate() override;

    void SaveData(Game::SaveData* saveData);
    static void LoadSaveData(Game::SaveData* saveData);
    static void SaveField(const std::string& name, const Engine::Json& value);
    // When `name` is stored, reads it into the field; otherwise leaves the field unchanged.
    static bool LoadField(const std::string& name, const Engine::FieldInfo& field, void* object);

    static void Reflect(Engine::TypeBuilder<SaveManager>&) {}
};

// Two save components the game declares; no other part reads or writes them.
class PlayerSaveData : public SaveData {
public:
    Engine::Vec3 playerPosition{0.0f};
    static void Reflect(Engine::TypeBuilder<PlayerSaveData>& t) {
        t.Field("playerPosition", &PlayerSaveData::playerPosition);
    }
};

class FactorySaveData : public SaveData {
public:
    static void Reflect(Engine::TypeBuilder<FactorySaveData>&) {}
};

} // namespace Game
