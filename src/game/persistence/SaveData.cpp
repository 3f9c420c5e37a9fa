/*
 * Connects save components to the save file store through two static events: components raise
 * them, and SaveManager answers with a load or a save of the reflected fields. The manager has to
 * subscribe before a save component is created, or that component's load is missed; the execution
 * orders see to this.
 */
#include "game/persistence/SaveData.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"
#include "platform/services/SaveFileStore.h"

namespace Game {

namespace {
Engine::Ref<SaveManager> g_instance;

bool IsSaved(const Engine::FieldInfo& f) {
    return (f.flags & (Engine::NotSaved | Engine::Private)) == 0;
}
} // namespace

// The events are function-local statics that outlive any scene, so their handlers have to be
// cleared explicitly, together with the instance.
TR_STATIC_RESET([] {
    g_instance.Reset();
    SaveData::OnCreated().Clear();
    SaveData::OnDestroyed().Clear();
})

Engine::Event<SaveData*>& SaveData::OnCreated() {
    static Engine::Event<SaveData*> e;
    return e;
}

Engine::Event<SaveData*>& SaveData::OnDestroyed() {
    static Engine::Event<SaveData*> e;
    return e;
}

void SaveData::OnCreate() {
    OnCreated().Invoke(this);
}
void SaveData::OnDestroy() {
    OnDestroyed().Invoke(this);
}
void SaveData::Save() {
    // Raises the destroyed event although the component lives on, because the manager's save hangs
    // on it; other listeners of that event are called too.
    OnDestroyed().Invoke(this);
}

SaveManager* SaveManager::Instance() {
    return g_instance.Get();
}

void SaveManager::OnCreate() {
    // Made once, never removed: the manager lives as long as the scene.
    Engine::Ref<SaveManager> self(this);
    SaveData::OnDestroyed().Add(this, [self](Game::SaveData* data) {
        if (self) self->SaveData(data);
    });
    SaveData::OnCreated().Add(this, [](Game::SaveData* data) { LoadSaveData(data); });
    g_instance = self;
}

void SaveManager::SaveData(Game::SaveData* saveData) {
    const Engine::TypeInfo* info = saveData ? saveData->GetTypeInfo() : nullptr;
    if (!info) return;
    // The field accessors take an untyped pointer, so it comes from the type's own cast and not
    // straight from the SaveData pointer.
    void* object = info->castComponent(saveData);
    for (const auto& f : info->fields)
        if (IsSaved(f)) SaveField(saveData->GetObject().Name() + f.name, f.Write(object, {}));
}

void SaveManager::LoadSaveData(Game::SaveData* saveData) {
    const Engine::TypeInfo* info = saveData ? saveData->GetTypeInfo() : nullptr;
    if (!info) return;
    void* object = info->castComponent(saveData);
    for (const auto& f : info->fields) {
        if (!IsSaved(f)) continue;
        // Must be built exactly as in SaveData(), or saved values are not found. Objects with the
        // same name and field names share entries, so names need to differ.
        std::string key = saveData->GetObject().Name() + f.name;
        // First run: the file holds every field from the start.
        if (!LoadField(key, f, object)) SaveField(key, f.Write(object, {}));
    }
}

void SaveManager::SaveField(const std::string& name, const Engine::Json& value) {
    Engine::SaveFileStore::Current().Save(name, value);
}

bool SaveManager::LoadField(const std::string& name, const Engine::FieldInfo& field, void* object) {
    auto& store = Engine::SaveFileStore::Current();
    if (!store.HasKey(name)) return false;
    auto value = store.Load(name);
    // An entry that yields no value counts as missing, and LoadSaveData then stores the field's
    // current value under its key.
    if (!value) return false;
    Engine::LoadContext ctx("save file");
    Engine::LoadContext::Scope scope(ctx, name);
    // A stored value of the wrong type is reported and the field keeps its value.
    field.Read(object, *value, ctx);
    // True even after a value of the wrong type, so LoadSaveData does not overwrite the stored
    // entry during loading.
    return true;
}

} // namespace Game

TR_COMPONENT(Game::SaveManager, "SaveManager")
TR_COMPONENT(Game::PlayerSaveData, "PlayerSaveData")
TR_COMPONENT(Game::FactorySaveData, "FactorySaveData")
