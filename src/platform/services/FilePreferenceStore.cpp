#include "platform/services/FilePreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/services/DataDirectory.h"

namespace Engine {

namespace {
constexpr const char* kFormat = "tumbler-prefs";
}

FilePreferenceStore::FilePreferenceStore(std::string path) : _file(std::move(path)) {
    DurableFile::LoadResult loaded = _file.Load();
    if (loaded.status != DurableFile::Status::Loaded) return;
    Json body = Json::parse(loaded.body, nullptr, false);
    if (body.is_discarded()) {
        _file.SetAside("not valid JSON");
        return;
    }
    if (!body.is_object() || body.value("format", "") != kFormat || !body.contains("values")) {
        _file.SetAside("not a preference file");
        return;
    }
    _values = FromJson(body["values"], _file.Path());
    _dirty = false;
}

FilePreferenceStore::~FilePreferenceStore() {
    Flush();
}

void FilePreferenceStore::Flush() {
    if (!_dirty) return;
    Json body = {{"format", kFormat}, {"version", 1}, {"values", ToJson(_values)}};
    // Strings that are not valid UTF-8 cannot go into JSON as they are; they are stored with
    // the bad bytes replaced rather than failing the whole write.
    if (_file.Write(body.dump(1, '\t', false, Json::error_handler_t::replace))) _dirty = false;
}

std::shared_ptr<PreferenceStore> FilePreferenceStore::OpenInDataDirectory() {
    if (!DataDirectory::Ensure()) return std::make_shared<MemoryPreferenceStore>();
    return std::make_shared<FilePreferenceStore>(DataDirectory::File(kFileName));
}

} // namespace Engine
