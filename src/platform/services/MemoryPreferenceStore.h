// MemoryPreferenceStore: the preference store kept in memory only. It is the default store
// (tests, headless runs) and the map that the persistent backends load into and write from.
// Each key holds one typed value; reading it as another type gives the default (reported once
// per key, since the game never does that with values it wrote itself).
#pragma once

#include "platform/core/Reflection.h"
#include "platform/services/PreferenceStore.h"

#include <map>
#include <set>
#include <variant>
#include <vector>

namespace Engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    using Value = std::variant<int32_t, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    bool HasKey(std::string_view key) const override;
    ValueType StoredType(std::string_view key) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetInt(std::string_view key, int32_t value) override { Put(key, Value(value)); }
    void SetFloat(std::string_view key, float value) override { Put(key, Value(value)); }
    void SetString(std::string_view key, std::string_view value) override {
        Put(key, Value(std::string(value)));
    }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Flush() override { _dirty = false; }

    // Something changed since the last Flush.
    bool IsDirty() const { return _dirty; }
    const Map& Values() const { return _values; }

    // The stored form shared by the persistent backends:
    //   {"Level": {"int": 3}, "Volume": {"float": 0.5}, "PlayerName": {"string": "You"}}
    // Floats that JSON cannot hold are written as the strings "NaN", "Infinity", "-Infinity".
    static Json ToJson(const Map& values);
    // Entries of another shape or out of range are left out, each named in `problems`.
    struct Problem {
        std::string key;
        std::string what;
    };
    static Map FromJson(const Json& values, std::vector<Problem>& problems);

protected:
    void Put(std::string_view key, Value value);
    // Takes the stored values, reporting each entry left out (one line each).
    void LoadValues(const Json& values);
    // The value under `key` when it holds an Expected; a value of another type is reported
    // (once per key) and reads as absent.
    template <class Expected>
    const Expected* Find(std::string_view key, const char* typeName) const;

    Map _values;
    bool _dirty = false;
    mutable std::set<std::string, std::less<>> _reportedKeys;
};

} // namespace Engine
