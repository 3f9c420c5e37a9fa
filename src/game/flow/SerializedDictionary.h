// SerializedDictionary: a hash map whose stored form is two parallel lists, keyData and
// valueData, because content files store lists, not maps. After loading, the map is rebuilt by
// setting keyData[i] -> valueData[i] for every i below both lengths (a repeated key keeps its
// later value; extra elements of the longer list are ignored). Before storing, the lists are
// rebuilt from the map.
#pragma once

#include "platform/core/Reflection.h"

#include <unordered_map>
#include <vector>

namespace Game {

template <class TKey, class TValue>
class SerializedDictionary : public std::unordered_map<TKey, TValue> {
public:
    std::vector<TKey> keyData;
    std::vector<TValue> valueData;

    void OnBeforeSerialize() {
        keyData.clear();
        valueData.clear();
        for (const auto& [key, value] : *this) {
            keyData.push_back(key);
            valueData.push_back(value);
        }
    }

    void OnAfterDeserialize() {
        this->clear();
        for (size_t i = 0; i < keyData.size() && i < valueData.size(); ++i)
            (*this)[keyData[i]] = valueData[i];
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
