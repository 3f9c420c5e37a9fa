// FileSaveFileStore: the save file store kept in one durable file (desktop: save.json in the
// data folder), with the same durability and corruption handling as FilePreferenceStore.
//
// File body: StoredBody with "tumbler-save" and the values {"<key>": <value>, ...}.
#pragma once

#include "platform/services/DurableFile.h"
#include "platform/services/SaveFileStore.h"

namespace Engine {

class FileSaveFileStore : public MemorySaveFileStore {
public:
    static constexpr const char* kFileName = "save.json";

    // A read-only store reads the file and never writes it.
    explicit FileSaveFileStore(std::string path, bool readOnly = false);
    ~FileSaveFileStore() override;

    static std::shared_ptr<SaveFileStore> OpenInDataDirectory();

    void Flush() override;
    std::string Describe() const override { return _file.Path(); }
    const std::string& Path() const { return _file.Path(); }

protected:
    std::string KeepCopy() const override;

private:
    DurableFile _file;
};

} // namespace Engine
