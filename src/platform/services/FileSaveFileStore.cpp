#include "platform/services/FileSaveFileStore.h"

#include "platform/services/DataDirectory.h"

namespace Engine {

namespace {
constexpr const char* kFormat = "tumbler-save";
}

FileSaveFileStore::FileSaveFileStore(std::string path) : _file(std::move(path)) {
    DurableFile::LoadResult loaded = _file.Load();
    if (loaded.status != DurableFile::Status::Loaded) return;
    Json body = Json::parse(loaded.body, nullptr, false);
    if (body.is_discarded()) {
        _file.SetAside("not valid JSON");
        return;
    }
    if (!body.is_object() || body.value("format", "") != kFormat || !body.contains("values") ||
        !body["values"].is_object()) {
        _file.SetAside("not a save file");
        return;
    }
    for (auto& [key, value] : body["values"].items())
        _values.emplace(key, value);
    _dirty = false;
}

FileSaveFileStore::~FileSaveFileStore() {
    Flush();
}

void FileSaveFileStore::Flush() {
    if (!_dirty) return;
    Json values = Json::object();
    for (const auto& [key, value] : _values)
        values[key] = value;
    Json body = {{"format", kFormat}, {"version", 1}, {"values", std::move(values)}};
    if (_file.Write(body.dump(1, '\t', false, Json::error_handler_t::replace))) _dirty = false;
}

std::shared_ptr<SaveFileStore> FileSaveFileStore::OpenInDataDirectory() {
    if (!DataDirectory::Ensure()) return std::make_shared<MemorySaveFileStore>();
    return std::make_shared<FileSaveFileStore>(DataDirectory::File(kFileName));
}

} // namespace Engine
