/*
 * Holds the save values in memory between one load in the constructor and the writes in Flush(). A
 * write that fails leaves the dirty flag set, so the changes stay pending for the next call.
 */
#include "platform/services/FileSaveFileStore.h"

#include "platform/services/DataDirectory.h"
#include "platform/services/StoredBody.h"

namespace Engine {

namespace {
constexpr const char* kFormat = "tumbler-save";
}

FileSaveFileStore::FileSaveFileStore(std::string path, bool readOnly) : _file(std::move(path), readOnly) {
    DurableFile::LoadResult loaded = _file.Load();
    if (loaded.status != DurableFile::Status::Loaded) return;
    std::string reason;
    std::optional<Json> values = StoredBody::Read(loaded.body, kFormat, reason);
    if (!values) {
        _file.SetAside(reason);
        return;
    }
    // The parsed JSON is not used again, so the values are moved out of it.
    for (auto& [key, value] : values->items())
        _values.emplace(key, std::move(value));
    _dirty = false;
}

FileSaveFileStore::~FileSaveFileStore() {
    // _file still exists while this body runs, so the last changes can be written; in the base
    // class destructor it would already be gone.
    Flush();
}

void FileSaveFileStore::Flush() {
    if (!_dirty || !_file.Writable()) return;
    if (_file.Write(StoredBody::Write(kFormat, ValuesJson(), true))) _dirty = false;
}

std::string FileSaveFileStore::KeepCopy() const {
    return _file.KeepCopy();
}

std::shared_ptr<SaveFileStore> FileSaveFileStore::OpenInDataDirectory() {
    switch (DataDirectory::Claim()) {
    case DataDirectory::Access::Owned:
        return std::make_shared<FileSaveFileStore>(DataDirectory::File(kFileName));
    case DataDirectory::Access::ReadOnly:
        return std::make_shared<FileSaveFileStore>(DataDirectory::File(kFileName), true);
    case DataDirectory::Access::Unavailable:
        break;
    }
    return std::make_shared<MemorySaveFileStore>();
}

} // namespace Engine
