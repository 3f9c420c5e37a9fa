/*
 * Keeps each store's whole map as one named text in a TextStorage. A store's constructor loads
 * through its TextStorageSlot, and Flush writes the complete map back through the same slot when
 * `_dirty` is set. The slot stands between the stores and the storage: it unwraps and wraps the
 * text, moves an unusable one aside and remembers which failures were already logged. A refused
 * read during Load blocks that slot's writes for good, while a failed write does not block later
 * ones.
 */
#include "platform/services/TextStorage.h"

#include "platform/core/Log.h"
#include "platform/services/StoredBody.h"

namespace Engine {

// ---------------------------------------------------------------- memory storage

TextStorage::ReadResult MemoryTextStorage::Read(std::string_view name) {
    if (refused) return {Status::Refused, ""};
    auto it = _texts.find(name);
    if (it == _texts.end()) return {Status::Missing, ""};
    return {Status::Ok, it->second};
}

TextStorage::Status MemoryTextStorage::Write(std::string_view name, std::string_view text) {
    if (refused) return Status::Refused;
    size_t used = UsedBytes();
    auto it = _texts.find(name);
    // The entry being replaced gives its bytes back first. With a quota of 20 and "a" holding 10
    // bytes, `used` is 11; writing 15 bytes to "a" counts 11 - 11 + 1 + 15 = 16 and fits.
    if (it != _texts.end()) used -= it->first.size() + it->second.size();
    // Tested before the map is touched, so a Full result leaves the earlier text in place.
    if (used + name.size() + text.size() > quotaBytes) return Status::Full;
    ++_writes;
    _texts[std::string(name)] = std::string(text);
    return Status::Ok;
}

void MemoryTextStorage::Remove(std::string_view name) {
    if (refused) return;
    if (auto it = _texts.find(name); it != _texts.end()) _texts.erase(it);
}

size_t MemoryTextStorage::UsedBytes() const {
    size_t used = 0;
    for (const auto& [name, text] : _texts)
        used += name.size() + text.size();
    return used;
}

// A failed read passes its status on, so the result can also be Missing, and the target is then
// left untouched. A text already stored under `to` is replaced.
TextStorage::Status TextStorage::Copy(std::string_view from, std::string_view to) {
    ReadResult read = Read(from);
    if (read.status != Status::Ok) return read.status;
    return Write(to, read.text);
}

// ---------------------------------------------------------------- one stored text

TextStorageSlot::TextStorageSlot(std::shared_ptr<TextStorage> storage, std::string name, std::string format)
    : _storage(std::move(storage)), _name(std::move(name)), _format(std::move(format)) {}

std::string TextStorageSlot::Describe() const {
    return _storage->Describe() + " \"" + _name + "\"";
}

std::optional<Json> TextStorageSlot::Load() {
    TextStorage::ReadResult read = _storage->Read(_name);
    if (read.status == TextStorage::Status::Refused) {
        Log::Error(Describe() + ": the browser refuses its storage; nothing is kept after this visit");
        _errorReported = true;
        // Makes each later Write return false before it reaches the storage, because the unseen
        // text may still be there.
        _readRefused = true;
        return std::nullopt;
    }
    // A missing text is the normal first start, so it is not logged.
    if (read.status != TextStorage::Status::Ok) return std::nullopt;
    std::string reason;
    std::optional<Json> values = StoredBody::Read(read.text, _format, reason);
    if (!values) SetAside(reason);
    return values;
}

void TextStorageSlot::SetAside(const std::string& reason) {
    std::string aside = _name + ".corrupt";
    if (_storage->Copy(_name, aside) == TextStorage::Status::Ok) {
        // Removed only once the copy exists, so the text is held under at least one of the two
        // names throughout.
        _storage->Remove(_name);
        Log::Error(Describe() + ": " + reason + "; set aside as \"" + aside + "\", starting on defaults");
    } else {
        // No room for a copy: the bad text stays until the next write replaces it.
        Log::Error(Describe() + ": " + reason + "; starting on defaults");
    }
}

// Only a successful copy is remembered: later calls then return the same quoted name without
// copying again, while a failed copy is tried again at the next call.
std::string TextStorageSlot::KeepCopy() {
    if (!_keptCopy.empty()) return _keptCopy;
    std::string copy = _name + ".corrupt";
    if (_storage->Copy(_name, copy) != TextStorage::Status::Ok) return "";
    _keptCopy = "\"" + copy + "\"";
    return _keptCopy;
}

bool TextStorageSlot::Write(const Json& values) {
    // A text that could not be read may hold the player's progress: never write over it.
    if (_readRefused) return false;
    TextStorage::Status status = _storage->Write(_name, StoredBody::Write(_format, values, false));
    if (status == TextStorage::Status::Ok) {
        if (_errorReported) Log::Info(Describe() + ": saved again");
        _errorReported = false;
        return true;
    }
    // One error line per run of failures: fail, fail, success, fail logs an error, nothing, "saved
    // again", then an error again.
    if (!_errorReported) {
        Log::Error(Describe() + (status == TextStorage::Status::Full
                                     ? ": the storage is full; changes are kept in memory only"
                                     : ": the browser refuses its storage; changes are kept in memory only"));
        _errorReported = true;
    }
    return false;
}

// ---------------------------------------------------------------- stores

TextStoragePreferenceStore::TextStoragePreferenceStore(std::shared_ptr<TextStorage> storage, std::string name)
    : _slot(std::move(storage), std::move(name), "tumbler-prefs") {
    if (auto values = _slot.Load()) LoadValues(*values);
    // Loading is not a change by the player; a flag left set here would make the next Flush write
    // the text straight back.
    _dirty = false;
}

// The body runs while `_slot` and the base's map still exist, and a virtual call made in a
// destructor resolves to this class's Flush.
TextStoragePreferenceStore::~TextStoragePreferenceStore() {
    Flush();
}

void TextStoragePreferenceStore::Flush() {
    if (!_dirty) return;
    // A failed write is tried again at the next change, not every frame.
    _slot.Write(ToJson(_values));
    _dirty = false;
}

TextStorageSaveFileStore::TextStorageSaveFileStore(std::shared_ptr<TextStorage> storage, std::string name)
    : _slot(std::move(storage), std::move(name), "tumbler-save") {
    // The parsed object is dropped after the loop, so its values are moved into the map instead of
    // copied.
    if (auto values = _slot.Load())
        for (auto& [key, value] : values->items())
            _values.emplace(key, std::move(value));
    _dirty = false;
}

TextStorageSaveFileStore::~TextStorageSaveFileStore() {
    Flush();
}

void TextStorageSaveFileStore::Flush() {
    if (!_dirty) return;
    _slot.Write(ValuesJson());
    _dirty = false;
}

} // namespace Engine
