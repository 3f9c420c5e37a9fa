// FilePreferenceStore: the preference store kept in one durable file (desktop: prefs.json in the
// data folder). Changes stay in memory until Flush(), which the app calls at most once per frame
// and which writes only when something changed; the destructor flushes too. A corrupt or
// unreadable file is set aside with one error line and the store starts empty; entries it cannot
// use are left out, one line each, with a copy of the file kept.
//
// File body: StoredBody with "tumbler-prefs" and the values of MemoryPreferenceStore::ToJson.
#pragma once

#include "platform/services/DurableFile.h"
#include "platform/services/MemoryPreferenceStore.h"

#include <memory>

namespace Engine {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.json";

    // A read-only store reads the file and never writes it.
    explicit FilePreferenceStore(std::string path, bool readOnly = false);
    ~FilePreferenceStore() override;

    // The store in DataDirectory (created when missing); in memory only, with one error line,
    // when the folder cannot be made.
    static std::shared_ptr<PreferenceStore> OpenInDataDirectory();

    void Flush() override;
    std::string Describe() const override { return _file.Path(); }
    const std::string& Path() const { return _file.Path(); }

protected:
    std::string KeepCopy() const override;

private:
    DurableFile _file;
};

} // namespace Engine
