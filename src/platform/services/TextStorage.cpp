#include "platform/services/TextStorage.h"

#include "platform/core/Log.h"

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
    if (it != _texts.end()) used -= it->first.size() + it->second.size();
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

// ---------------------------------------------------------------- one stored text

TextStorageSlot::TextStorageSlot(std::shared_ptr<TextStorage> storage, std::string name, std::string format)
    : _storage(std::move(storage)), _name(std::move(name)), _format(std::move(format)) {}

std::string TextStorageSlot::Describe() const {
    return _storage->Describe() + " \"" + _name + "\"";
}

std::optional<Json> TextStorageSlot::Load(const char* kindForMessages) {
    TextStorage::ReadResult read = _storage->Read(_name);
    if (read.status == TextStorage::Status::Refused) {
        Log::Error(Describe() + ": the browser refuses its storage; nothing is kept after this visit");
        _errorReported = true;
        return std::nullopt;
    }
    if (read.status != TextStorage::Status::Ok) return std::nullopt;
    Json body = Json::parse(read.text, nullptr, false);
    if (body.is_discarded()) {
        SetAside(read.text, "not valid JSON");
        return std::nullopt;
    }
    if (!body.is_object() || body.value("format", "") != _format || !body.contains("values") ||
        !body["values"].is_object()) {
        SetAside(read.text, std::string("not a ") + kindForMessages);
        return std::nullopt;
    }
    return std::move(body["values"]);
}

void TextStorageSlot::SetAside(const std::string& text, const std::string& reason) {
    std::string aside = _name + ".corrupt";
    if (_storage->Write(aside, text) == TextStorage::Status::Ok) {
        _storage->Remove(_name);
        Log::Error(Describe() + ": " + reason + "; set aside as \"" + aside + "\", starting on defaults");
    } else {
        // No room for a copy: the bad text stays until the next write replaces it.
        Log::Error(Describe() + ": " + reason + "; starting on defaults");
    }
}

bool TextStorageSlot::Write(const Json& values) {
    Json body = {{"format", _format}, {"version", 1}, {"values", values}};
    // Strings that are not valid UTF-8 are stored with the bad bytes replaced rather than
    // failing the whole write.
    std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    TextStorage::Status status = _storage->Write(_name, text);
    if (status == TextStorage::Status::Ok) {
        if (_errorReported) Log::Info(Describe() + ": saved again");
        _errorReported = false;
        return true;
    }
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
    if (auto values = _slot.Load("preference text")) _values = FromJson(*values, _slot.Describe());
    _dirty = false;
}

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
    if (auto values = _slot.Load("save text"))
        for (auto& [key, value] : values->items())
            _values.emplace(key, value);
    _dirty = false;
}

TextStorageSaveFileStore::~TextStorageSaveFileStore() {
    Flush();
}

void TextStorageSaveFileStore::Flush() {
    if (!_dirty) return;
    Json values = Json::object();
    for (const auto& [key, value] : _values)
        values[key] = value;
    _slot.Write(values);
    _dirty = false;
}

} // namespace Engine
