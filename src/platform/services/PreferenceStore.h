// PreferenceStore: the device's key -> value store that survives restarts (32-bit integers,
// 32-bit floats, strings). The game reaches the one installed store through Current().
// Writes are buffered; Flush() persists them (the app calls it at most once per frame when
// something changed, and at exit).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class PreferenceStore {
public:
    enum class ValueType { None, Int, Float, String };

    virtual ~PreferenceStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // The type of the value under `key`; None when there is none.
    virtual ValueType StoredType(std::string_view key) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Persists pending changes; does nothing when nothing changed.
    virtual void Flush() = 0;

    // A stored value the game cannot use (another type, out of range, below its minimum): one
    // error line naming the store, the key and the problem, with a copy of the stored data kept
    // aside (once a run) before the caller writes a sound value over it.
    void ReportBadValue(std::string_view key, std::string_view problem) const;
    // Names the store in messages (its file, or "preference store").
    virtual std::string Describe() const { return "preference store"; }

    // The installed store; an in-memory one until the app installs another.
    static PreferenceStore& Current();
    static void Install(std::shared_ptr<PreferenceStore> store);

protected:
    // Keeps a copy of what is stored and returns its name ("" when there is nothing to copy or
    // the copy failed); called before the first bad value is written over.
    virtual std::string KeepCopy() const { return ""; }
};

} // namespace Engine
