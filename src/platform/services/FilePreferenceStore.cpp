/*
 * Reads the preference values once, in the constructor, and writes all of them back as one body in
 * Flush(). The inherited values and dirty flag link the two: Flush() clears the flag after a
 * successful write, so a failed save is tried again at the next call.
 */
#include "platform/services/FilePreferenceStore.h"

#include "platform/services/DataDirectory.h"
#include "platform/services/StoredBody.h"

namespace Engine {

namespace {
constexpr const char* kFormat = "tumbler-prefs";
}

FilePreferenceStore::FilePreferenceStore(std::string path, bool readOnly) : _file(std::move(path), readOnly) {
    DurableFile::LoadResult loaded = _file.Load();
    if (loaded.status != DurableFile::Status::Loaded) return;
    std::string reason;
    std::optional<Json> values = StoredBody::Read(loaded.body, kFormat, reason);
    if (!values) {
        // The checksum matched but the body could not be read as this format, which Load() cannot
        // tell.
        _file.SetAside(reason);
        return;
    }
    LoadValues(*values);
    // What was just read is already on disk, so loading does not count as a change.
    _dirty = false;
}

FilePreferenceStore::~FilePreferenceStore() {
    Flush();
}

void FilePreferenceStore::Flush() {
    if (!_dirty || !_file.Writable()) return;
    if (_file.Write(StoredBody::Write(kFormat, ToJson(_values), true))) _dirty = false;
}

std::string FilePreferenceStore::KeepCopy() const {
    return _file.KeepCopy();
}

std::shared_ptr<PreferenceStore> FilePreferenceStore::OpenInDataDirectory() {
    switch (DataDirectory::Claim()) {
    case DataDirectory::Access::Owned:
        return std::make_shared<FilePreferenceStore>(DataDirectory::File(kFileName));
    case DataDirectory::Access::ReadOnly:
        return std::make_shared<FilePreferenceStore>(DataDirectory::File(kFileName), true);
    case DataDirectory::Access::Unavailable:
        break;
    }
    return std::make_shared<MemoryPreferenceStore>();
}

} // namespace Engine
