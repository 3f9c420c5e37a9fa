// SaveFileStore: the key -> value save file that the object save system writes reflected fields
// into. Values are JSON as FieldCodec<T> writes them, so a value comes back as the type it was
// saved from. Like the preference store, changes are persisted by Flush() (at most once per
// frame, and at exit).
#pragma once

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class SaveFileStore {
public:
    virtual ~SaveFileStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void Save(std::string_view key, const Json& value) = 0;
    virtual std::optional<Json> Load(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Persists pending changes; does nothing when nothing changed.
    virtual void Flush() = 0;

    // Typed helpers over FieldCodec<T>.
    template <class T>
    void SaveValue(std::string_view key, const T& value) {
        Save(key, FieldCodec<T>::Write(value, SaveContext{}));
    }
    // Loads into `out` when the key exists and holds a value of T's type; otherwise `out` is
    // unchanged. A stored value of the wrong type is reported (key and value) and ignored.
    template <class T>
    bool LoadValue(std::string_view key, T& out) const {
        std::optional<Json> stored = Load(key);
        if (!stored) return false;
        std::vector<std::string> problems;
        LoadContext ctx(Describe());
        ctx.collect = &problems;
        T value = out;
        std::string error;
        if (!FieldCodec<T>::Read(*stored, value, ctx, error))
            problems.push_back(error.empty() ? "unusable value " + JsonText::Excerpt(*stored) : error);
        if (!problems.empty()) {
            ReportBadValue(key, problems.front() + (problems.size() > 1 ? " (and more)" : "") + "; ignored");
            return false;
        }
        out = std::move(value);
        return true;
    }

    // A stored value the game cannot use: one error line naming the store, the key and the
    // problem, with a copy of the stored data kept aside (once a run) before it is written over.
    void ReportBadValue(std::string_view key, std::string_view problem) const;
    // Names the store in messages (its file, or "save store").
    virtual std::string Describe() const { return "save store"; }

    // The installed store; an in-memory one until the app installs another.
    static SaveFileStore& Current();
    static void Install(std::shared_ptr<SaveFileStore> store);

protected:
    // Keeps a copy of what is stored and returns its name ("" when there is nothing to copy).
    virtual std::string KeepCopy() const { return ""; }
};

class MemorySaveFileStore : public SaveFileStore {
public:
    using Map = std::map<std::string, Json, std::less<>>;

    bool HasKey(std::string_view key) const override { return _values.find(key) != _values.end(); }
    void Save(std::string_view key, const Json& value) override;
    std::optional<Json> Load(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Flush() override { _dirty = false; }

    bool IsDirty() const { return _dirty; }
    const Map& Values() const { return _values; }

protected:
    // The values as one JSON object, for the persistent backends.
    Json ValuesJson() const;
    Map _values;
    bool _dirty = false;
};

} // namespace Engine
