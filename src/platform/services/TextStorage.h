// TextStorage: a small store of named texts that survives restarts (the browser's localStorage),
// and the preference and save file stores kept in it. Each store keeps its whole map as one
// JSON text under one name, written by Flush() only when something changed (the app calls it at
// most once per frame). A text that cannot be read back is set aside under "<name>.corrupt" with
// one error line, and the store starts on defaults; an entry it cannot use is left out, one
// line each, with a copy of the text kept under "<name>.corrupt". A storage that is full or refuses to be
// used gives one error line; the game goes on with the values in memory, and the next change tries again
// (with the whole map, so nothing is lost once the storage takes it). A store whose text could not
// be read at all writes nothing for the rest of the run, since that text may hold the progress.
//
// Texts: StoredBody, the same bodies as the desktop's files.
#pragma once

#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SaveFileStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class TextStorage {
public:
    enum class Status { Ok, Missing, Full, Refused };
    struct ReadResult {
        Status status = Status::Missing; // Ok, Missing or Refused
        std::string text;
    };

    virtual ~TextStorage() = default;
    virtual ReadResult Read(std::string_view name) = 0;
    // Ok, Full or Refused; a failed write leaves the stored text as it was.
    virtual Status Write(std::string_view name, std::string_view text) = 0;
    virtual void Remove(std::string_view name) = 0;
    // Copies a stored text under another name exactly as it is stored (a bad text may hold
    // bytes that a round trip through the game would change).
    virtual Status Copy(std::string_view from, std::string_view to);
    // Names the storage in messages ("localStorage").
    virtual std::string Describe() const = 0;
};

// Texts in memory, with a byte quota and a switch that refuses every access; for tests.
class MemoryTextStorage : public TextStorage {
public:
    size_t quotaBytes = SIZE_MAX; // names and texts together, as browsers count them
    bool refused = false;

    ReadResult Read(std::string_view name) override;
    Status Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    std::string Describe() const override { return "memory storage"; }

    const std::map<std::string, std::string, std::less<>>& Texts() const { return _texts; }
    int Writes() const { return _writes; }

private:
    size_t UsedBytes() const;
    std::map<std::string, std::string, std::less<>> _texts;
    int _writes = 0;
};

// What both stores share: loading the one text, setting a bad one aside, and writing with the
// error reported once.
class TextStorageSlot {
public:
    TextStorageSlot(std::shared_ptr<TextStorage> storage, std::string name, std::string format);

    // The "values" object of the stored text, or nothing (missing, refused, or set aside).
    std::optional<Json> Load();
    // True when the storage took the text.
    bool Write(const Json& values);
    // Copies the stored text to "<name>.corrupt" once a run; the copy's name, or "" when it failed.
    std::string KeepCopy();
    std::string Describe() const;
    const std::string& Name() const { return _name; }

private:
    void SetAside(const std::string& reason);

    std::shared_ptr<TextStorage> _storage;
    std::string _name;
    std::string _format;
    bool _errorReported = false;
    bool _readRefused = false; // the stored text was never read, so it is never written over
    std::string _keptCopy;
};

class TextStoragePreferenceStore : public MemoryPreferenceStore {
public:
    TextStoragePreferenceStore(std::shared_ptr<TextStorage> storage, std::string name);
    ~TextStoragePreferenceStore() override;
    void Flush() override;
    std::string Describe() const override { return _slot.Describe(); }

protected:
    std::string KeepCopy() const override { return _slot.KeepCopy(); }

private:
    mutable TextStorageSlot _slot;
};

class TextStorageSaveFileStore : public MemorySaveFileStore {
public:
    TextStorageSaveFileStore(std::shared_ptr<TextStorage> storage, std::string name);
    ~TextStorageSaveFileStore() override;
    void Flush() override;
    std::string Describe() const override { return _slot.Describe(); }

protected:
    std::string KeepCopy() const override { return _slot.KeepCopy(); }

private:
    mutable TextStorageSlot _slot;
};

} // namespace Engine
