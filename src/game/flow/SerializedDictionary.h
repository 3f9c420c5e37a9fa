// SerializedDictionary: a hash map whose stored form is two parallel lists, keyData and
// valueData, because content files store lists, not maps. After loading, the map is rebuilt by
// setting keyData[i] -> valueData[i] for every i below both lengths (a repeated key keeps its
// later value; extra elements of the longer list are ignored). A key that does not parse drops
// its whole pair (one error line), rather than landing its value on a default key. Before
// storing, the lists are rebuilt from the map.
#pragma once

#include "platform/core/Reflection.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Game {

// The key list as loaded, remembering which keys did not parse.
template <class TKey>
struct DictionaryKeys : std::vector<TKey> {
    using std::vector<TKey>::vector;
    std::vector<bool> unreadable; // by index; empty when every key parsed
    bool Readable(size_t i) const { return i >= unreadable.size() || !unreadable[i]; }
};

template <class TKey, class TValue>
class SerializedDictionary : public std::unordered_map<TKey, TValue> {
public:
    DictionaryKeys<TKey> keyData;
    std::vector<TValue> valueData;

    void OnBeforeSerialize() {
        keyData.clear();
        keyData.unreadable.clear();
        valueData.clear();
        for (const auto& [key, value] : *this) {
            keyData.push_back(key);
            valueData.push_back(value);
        }
    }

    void OnAfterDeserialize() {
        this->clear();
        for (size_t i = 0; i < keyData.size() && i < valueData.size(); ++i)
            if (keyData.Readable(i)) (*this)[keyData[i]] = valueData[i];
    }

    template <class Self>
    static void ReflectDictionary(Engine::TypeBuilder<Self>& t) {
        t.Field("keyData", &Self::keyData).Field("valueData", &Self::valueData);
        t.AfterLoad([](Self& self) { self.OnAfterDeserialize(); });
        t.BeforeSave([](Self& self) { self.OnBeforeSerialize(); });
    }
    static void Reflect(Engine::TypeBuilder<SerializedDictionary>& t) { ReflectDictionary(t); }
};

} // namespace Game

template <class TKey>
struct Engine::FieldCodec<Game::DictionaryKeys<TKey>> {
    using Inner = FieldCodec<TKey>;
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, Game::DictionaryKeys<TKey>& out, LoadContext& ctx, std::string& error) {
        if (!j.is_array()) {
            error = "expected an array, got " + JsonTypeName(j);
            return false;
        }
        const size_t count = std::min(j.size(), kMaxListLength);
        if (j.size() > count)
            ctx.Error("", std::to_string(j.size()) + " keys; only the first " + std::to_string(count) +
                              " are read");
        out.assign(count, TKey{});
        out.unreadable.assign(count, false);
        for (size_t i = 0; i < count; ++i) {
            std::string itemError;
            if (Inner::Read(j[i], out[i], ctx, itemError)) continue;
            out.unreadable[i] = true;
            LoadContext::Scope scope(ctx, Engine::IndexName(i));
            ctx.Error("", itemError + "; the pair is dropped");
        }
        return true;
    }
    static Json Write(const Game::DictionaryKeys<TKey>& v, const SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& key : v)
            a.push_back(Inner::Write(key, ctx));
        return a;
    }
    static void Remap(Game::DictionaryKeys<TKey>&, const CloneMap&) {}
};
