// FilePreferenceStore: the preference store kept in one durable file (desktop: prefs.json in the
// data folder). Changes stay in memory until Flush(), which the app calls at most once per frame
// and which writes only when something changed; the destructor flushes too. A corrupt file is
// set aside with one error line and the store starts empty.
//
// File body: {"format": "tumbler-prefs", "version": 1, "values": {<MemoryPreferenceStore::ToJson>}}
#pragma once

#include "platform/services/DurableFile.h"
#include "platform/services/MemoryPreferenceStore.h"

#include <memory>

namespace Engine {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.json";

    explicit FilePreferenceStore(std::string path);
    ~FilePreferenceStore() override;

    // The store in DataDirectory (created when missing); in memory only, with one error line,
    // when the folder cannot be made.
    static std::shared_ptr<PreferenceStore> OpenInDataDirectory();

    void Flush() override;
    const std::string& Path() const { return _file.Path(); }

private:
    DurableFile _file;
};

} // namespace Engine
