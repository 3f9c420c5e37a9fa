#include "platform/services/MemoryPreferenceStore.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace Engine {

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

int32_t MemoryPreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void MemoryPreferenceStore::Put(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
        _dirty = true;
        return;
    }
    // NaN never equals itself; compare the bits so setting the same NaN twice is no change.
    bool same = it->second.index() == value.index();
    if (same) {
        if (auto* f = std::get_if<float>(&value)) {
            float old = std::get<float>(it->second);
            same = std::isnan(old) ? std::isnan(*f) : old == *f && std::signbit(old) == std::signbit(*f);
        } else {
            same = it->second == value;
        }
    }
    if (same) return;
    it->second = std::move(value);
    _dirty = true;
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    _dirty = true;
}

void MemoryPreferenceStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    _dirty = true;
}

Json MemoryPreferenceStore::ToJson(const Map& values) {
    Json out = Json::object();
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int32_t>(&value)) {
            out[key] = {{"int", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            if (std::isnan(*f))
                out[key] = {{"float", "NaN"}};
            else if (std::isinf(*f))
                out[key] = {{"float", *f > 0 ? "Infinity" : "-Infinity"}};
            else
                out[key] = {{"float", *f}};
        } else {
            out[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    return out;
}

MemoryPreferenceStore::Map MemoryPreferenceStore::FromJson(const Json& values, std::string_view source) {
    Map out;
    if (!values.is_object()) {
        Log::Error(std::string(source) + ": expected an object of values, got " + JsonTypeName(values));
        return out;
    }
    for (const auto& item : values.items()) {
        // Named copies, not structured bindings: lambdas cannot capture those before clang 16.
        const std::string& key = item.key();
        const Json& entry = item.value();
        auto bad = [&] {
            Log::Error(std::string(source) + ": " + key + ": unreadable stored value " +
                       entry.dump(-1, ' ', false, Json::error_handler_t::replace) + "; skipped");
        };
        if (!entry.is_object() || entry.size() != 1) {
            bad();
            continue;
        }
        const std::string& type = entry.begin().key();
        const Json& v = entry.begin().value();
        if (type == "int" && v.is_number_integer() &&
            v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
            v.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
            out.emplace(key, Value(static_cast<int32_t>(v.get<int64_t>())));
        } else if (type == "float" && v.is_number()) {
            out.emplace(key, Value(v.get<float>()));
        } else if (type == "float" && v.is_string() && (v == "NaN" || v == "Infinity" || v == "-Infinity")) {
            float f = v == "NaN" ? std::numeric_limits<float>::quiet_NaN()
                                 : (v == "Infinity" ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
            out.emplace(key, Value(f));
        } else if (type == "string" && v.is_string()) {
            out.emplace(key, Value(v.get<std::string>()));
        } else {
            bad();
        }
    }
    return out;
}

} // namespace Engine
