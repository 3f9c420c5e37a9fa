/*
 * Keeps typed preference values in one ordered map and converts that map to and from tagged JSON.
 * The typed getters share one lookup, which yields a value only when the stored type matches, and
 * the setters share one writer, which marks the store dirty only on a real change. Deleting marks
 * it dirty only when something was there to remove. Loading replaces the whole map, reports the
 * entries it had to leave out and does not touch the dirty flag.
 */
#include "platform/services/MemoryPreferenceStore.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace Engine {

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

PreferenceStore::ValueType MemoryPreferenceStore::StoredType(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end()) return ValueType::None;
    // The index follows the order of the alternatives in Value: int32_t, float, std::string.
    // Reordering the variant would break this mapping and the one in TypeName.
    return it->second.index() == 0   ? ValueType::Int
           : it->second.index() == 1 ? ValueType::Float
                                     : ValueType::String;
}

namespace {
const char* TypeName(const MemoryPreferenceStore::Value& value) {
    switch (value.index()) {
    case 0:
        return "an integer";
    case 1:
        return "a float";
    default:
        return "a string";
    }
}

std::string ValueText(const MemoryPreferenceStore::Value& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return Json(*f).dump();
    return JsonText::Excerpt(Json(std::get<std::string>(value)), 40);
}
} // namespace

// The result points into the map, so it holds only until that entry is erased or the map is
// replaced; the getters copy the value at once. As the definition is here and not in the header,
// the instantiations come from the getters below.
template <class Expected>
const Expected* MemoryPreferenceStore::Find(std::string_view key, const char* typeName) const {
    auto it = _values.find(key);
    if (it == _values.end()) return nullptr;
    if (const Expected* v = std::get_if<Expected>(&it->second)) return v;
    // insert() reports true only the first time a key is added, so a getter called every frame on
    // a mismatched key logs one line. With "Volume" stored as the integer 3, GetFloat reports it
    // once and gives its default on every call.
    if (_reportedKeys.insert(std::string(key)).second)
        ReportBadValue(key, std::string("stored as ") + TypeName(it->second) + " (" + ValueText(it->second) +
                                "), read as " + typeName + "; the default is used");
    return nullptr;
}

int32_t MemoryPreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* v = Find<int32_t>(key, "an integer");
    return v ? *v : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(key, "a float");
    return v ? *v : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(key, "a string");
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
    // The type has to match before std::get<float> below, which throws on another alternative.
    // Replacing the integer 1 with the float 1.0 is therefore a change.
    if (same) {
        if (auto* f = std::get_if<float>(&value)) {
            float old = std::get<float>(it->second);
            // Two NaNs count as the same value. 0.0 and -0.0 compare equal with ==, so the sign
            // bit is checked too, and swapping one for the other is stored as a change.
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
    // Deleting an absent key leaves the dirty flag alone, so it causes no write by itself.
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

// A bad entry costs only itself and the rest still load. If the root is not an object, the result
// is an empty map and one problem with an empty key.
MemoryPreferenceStore::Map MemoryPreferenceStore::FromJson(const Json& values,
                                                           std::vector<Problem>& problems) {
    Map out;
    if (!values.is_object()) {
        problems.push_back({"", "expected an object of values, got " + JsonTypeName(values)});
        return out;
    }
    for (const auto& item : values.items()) {
        // Named copies, not structured bindings: lambdas cannot capture those before clang 16.
        const std::string& key = item.key();
        const Json& entry = item.value();
        auto bad = [&](const std::string& what, const Json& value) {
            problems.push_back({key, what + " " + JsonText::Excerpt(value) + "; left out"});
        };
        // Exactly one member is required, which also makes entry.begin() valid below. {} and
        // {"int": 3, "float": 1.5} are both left out, the second because its type would be
        // ambiguous.
        if (!entry.is_object() || entry.size() != 1) {
            bad("unreadable stored value", entry);
            continue;
        }
        const std::string& type = entry.begin().key();
        const Json& v = entry.begin().value();
        std::string error;
        if (type == "int" && v.is_number()) {
            int32_t i = 0;
            // The choice of message relies on the words "out of range" appearing in the error text
            // of ReadWholeNumber, so a change of wording there changes what is reported here.
            if (ReadWholeNumber(v, i, error))
                out.emplace(key, Value(i));
            else
                bad(error.find("out of range") != std::string::npos ? "out-of-range integer"
                                                                    : "not an integer",
                    v);
        } else if (type == "float" && v.is_number()) {
            // The range is tested as a double, before narrowing, because converting a double
            // beyond the float range is undefined. 1e39 fits a double but exceeds the largest
            // float, about 3.4e38, and is left out.
            double d = v.get<double>();
            if (std::fabs(d) <= std::numeric_limits<float>::max())
                out.emplace(key, Value(static_cast<float>(d)));
            else
                bad("out-of-range float", v);
        } else if (type == "float" && v.is_string() && (v == "NaN" || v == "Infinity" || v == "-Infinity")) {
            float f = v == "NaN" ? std::numeric_limits<float>::quiet_NaN()
                                 : (v == "Infinity" ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
            out.emplace(key, Value(f));
        } else if (type == "string" && v.is_string()) {
            out.emplace(key, Value(v.get<std::string>()));
        } else {
            // Reached by an unknown type tag and by a known tag with the wrong kind of value, such
            // as {"int": "3"}.
            bad("unreadable stored value", entry);
        }
    }
    return out;
}

// Earlier values are dropped even when entries are bad. The reports come last, when the map
// already holds the usable values.
void MemoryPreferenceStore::LoadValues(const Json& values) {
    std::vector<Problem> problems;
    _values = FromJson(values, problems);
    for (const Problem& p : problems)
        ReportBadValue(p.key, p.what);
}

} // namespace Engine
