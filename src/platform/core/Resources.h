// Resources: the one way content is read. Paths are relative to the content folder and have no
// extension: "StagesInfo", "Stages/Straight", "Data/GameSettings". Loaded assets are cached by
// type and path. Every problem is logged with the file, the JSON location and the field.
#pragma once

#include "platform/core/Reflection.h"

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

class Template;

// Base of designer-edited data assets: {"type": "GameSettings", "fields": {...}}.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    std::string assetPath;
};

// A text resource (the stage table, terms...).
struct TextAsset {
    std::string path;
    std::string text;
};

class Resources {
public:
    static void SetContentRoot(std::string root);
    static const std::string& ContentRoot();

    // The file behind a path: tries "<path>.json", "<path>.txt", then "<path>" as given.
    static std::optional<std::string> FindFile(std::string_view path);
    static std::optional<std::string> ReadText(std::string_view path);
    // The whole file at a file-system path (outside the content lookup); nothing when it cannot
    // be opened or read.
    static std::optional<std::string> ReadFile(const std::string& file);
    // Parses JSON; on failure logs "<file>: malformed JSON: ..." and returns nothing.
    static std::optional<Json> ReadJson(std::string_view path);
    static std::optional<Json> ParseJson(const std::string& text, const std::string& fileForMessages);

    static std::shared_ptr<Template> LoadTemplate(std::string_view path);
    static std::shared_ptr<TextAsset> LoadText(std::string_view path);
    static std::shared_ptr<DataAsset> LoadDataAsset(std::string_view path,
                                                    const TypeInfo* expected = nullptr);
    template <class T>
    static std::shared_ptr<T> LoadData(std::string_view path) {
        auto asset = LoadDataAsset(path, &TypeOf<T>());
        return std::dynamic_pointer_cast<T>(asset);
    }
    // Loads any asset type: templates, text, data assets, or a type with a static
    // `std::shared_ptr<T> LoadAsset(std::string_view path)` (meshes, materials, sprites, clips).
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        if constexpr (std::is_same_v<T, Template>)
            return LoadTemplate(path);
        else if constexpr (std::is_same_v<T, TextAsset>)
            return LoadText(path);
        else if constexpr (std::is_base_of_v<DataAsset, T>)
            return LoadData<T>(path);
        else
            return Cached<T>(path, [&] { return T::LoadAsset(path); });
    }

    // Assets named by content fields load when first used (the default), or at once while the
    // content validator reads everything.
    static void SetLoadOnFirstUse(bool lazy);
    static bool LoadsOnFirstUse();
    // Load<T> for an asset whose field was read earlier: a path that failed once (and was
    // reported by its loader) is not tried again.
    template <class T>
    static std::shared_ptr<T> LoadDeferred(std::string_view path) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
        if (HasFailed(key)) return nullptr;
        std::shared_ptr<T> value = Load<T>(path);
        if (!value) RememberFailure(key);
        return value;
    }

    // Every content file path (without extension) below a folder ("" for all).
    static std::vector<std::string> List(std::string_view folder = "");
    static void ClearCache();

    template <class T, class F>
    static std::shared_ptr<T> Cached(std::string_view path, F&& load) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
        if (auto found = FindCached(key)) return std::static_pointer_cast<T>(found);
        std::shared_ptr<T> value = load();
        if (value) StoreCached(key, value);
        return value;
    }

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::shared_ptr<void> FindCached(const Key& key);
    static bool HasFailed(const Key& key);
    static void RememberFailure(const Key& key);
    static void StoreCached(const Key& key, std::shared_ptr<void> value);
};

template <class T>
std::shared_ptr<T> LoadAssetForField(const std::string& path, LoadContext&) {
    return Resources::Load<T>(path);
}

template <class T>
std::shared_ptr<T> LoadDeferredAsset(const std::string& path) {
    return Resources::LoadDeferred<T>(path);
}

// A content file behind the path; types made in code or found another way say so with a static
// `bool AssetExists(std::string_view path)`.
template <class T>
bool AssetExists(const std::string& path) {
    if constexpr (requires { T::AssetExists(std::string_view(path)); })
        return T::AssetExists(path);
    else
        return Resources::FindFile(path).has_value();
}

// Named physics/render layers, from the content file "Layers" ({"layers": ["Default", ...]}).
class Layers {
public:
    static void Load();
    static void Set(std::vector<std::string> names);
    // -1 when there is no such layer.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static const std::vector<std::string>& Names();
};

} // namespace Engine
