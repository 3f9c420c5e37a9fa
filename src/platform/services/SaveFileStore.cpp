/*
 * Owns the installed save store, with an in-memory one created on demand, and implements that
 * in-memory store as a map from keys to JSON values. Saving and deleting set the dirty flag only
 * when the content changes.
 */
#include "platform/services/SaveFileStore.h"

#include "platform/core/Statics.h"

namespace Engine {

namespace {
// A function-local static is built on the first call, so it is usable even from other files'
// static initialisers.
std::shared_ptr<SaveFileStore>& Installed() {
    static std::shared_ptr<SaveFileStore> store;
    return store;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

SaveFileStore& SaveFileStore::Current() {
    auto& store = Installed();
    if (!store) store = std::make_shared<MemorySaveFileStore>();
    return *store;
}

void SaveFileStore::ReportBadValue(std::string_view key, std::string_view problem) const {
    std::string copy = KeepCopy();
    Log::Error(Describe() + ": \"" + std::string(key) + "\": " + std::string(problem) +
               (copy.empty() ? "" : " (the stored data is kept as " + copy + ")"));
}

void SaveFileStore::Install(std::shared_ptr<SaveFileStore> store) {
    Installed() = std::move(store);
}

void MemorySaveFileStore::Save(std::string_view key, const Json& value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), value);
        _dirty = true;
    } else if (it->second != value) {
        // Saving an equal value again is skipped, which keeps the store clean between flushes.
        it->second = value;
        _dirty = true;
    }
}

// Returns a copy, so later saves or deletes do not affect it; nullopt means the key is absent.
std::optional<Json> MemorySaveFileStore::Load(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

Json MemorySaveFileStore::ValuesJson() const {
    // Starts as an object so that an empty store gives {} and not null.
    Json values = Json::object();
    for (const auto& [key, value] : _values)
        values[key] = value;
    return values;
}

void MemorySaveFileStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    _dirty = true;
}

void MemorySaveFileStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    _dirty = true;
}

} // namespace Engine
