/*
 * Finds, reads and caches content files, and keeps the list of layer names. A load by path looks
 * in a cache keyed by type and path, then resolves the path under the content root, reads the
 * text, parses it if it is JSON and builds the asset. The cache, the failed deferred loads, the
 * content root and the templates in progress sit in one static state shared by all the loaders.
 * Problems are logged where they are found and come back as an empty optional or null pointer.
 */
#include "platform/core/Resources.h"

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace Engine {

namespace fs = std::filesystem;

namespace {
struct ResourceState {
    std::string root = "content";
    // The type in the key is what makes the casts back from void valid: an entry is read only as
    // the type it was stored under.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    std::vector<std::string> loading;                         // templates being loaded, to catch cycles
    std::set<std::pair<std::type_index, std::string>> failed; // deferred loads that failed
    bool lazy = true;
};
// Built on the first call, so it is ready even when static initialisers elsewhere load content.
ResourceState& State() {
    static ResourceState state;
    return state;
}

bool SafePath(std::string_view path) {
    // Content paths are plain relative names; nothing climbs out of the content folder.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second pass starts
    // at 2, equal to the size, and finds an empty part. "a//b" fails the same way in the middle.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part.empty()) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}
} // namespace

// Cache keys hold only the relative path, so entries from the old root would answer for files
// under the new one unless cleared.
void Resources::SetContentRoot(std::string root) {
    State().root = std::move(root);
    ClearCache();
}

const std::string& Resources::ContentRoot() {
    return State().root;
}

// The order decides between files with the same stem: with both "Terms.json" and "Terms.txt"
// present, "Terms" gives the JSON one. A folder of that name is passed over, and the error code
// overload turns file-system errors into "not found" instead of exceptions.
std::optional<std::string> Resources::FindFile(std::string_view path) {
    if (!SafePath(path)) return std::nullopt;
    std::string base = State().root + "/" + std::string(path);
    for (const char* ext : {".json", ".txt", ""}) {
        std::string candidate = base + ext;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
    auto file = FindFile(path);
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

std::optional<std::string> Resources::ReadFile(const std::string& file) {
    // Large blocks: streaming through the stream buffer costs a call per byte in the browser
    // build. No size is asked for first, since a folder opens and reports nonsense sizes.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char block[16384];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. An empty
    // file is a success and gives an empty string.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<Json> Resources::ParseJson(const std::string& text, const std::string& fileForMessages) {
    JsonText::Parsed parsed = JsonText::Parse(text);
    if (!parsed.value) Log::Error(fileForMessages + ": malformed JSON: " + parsed.error);
    return std::move(parsed.value);
}

// Both a missing file and malformed JSON are logged by the time this returns nothing, so callers
// just return.
std::optional<Json> Resources::ReadJson(std::string_view path) {
    auto text = ReadText(path);
    if (!text) {
        Log::Error("content/" + std::string(path) + ": file not found");
        return std::nullopt;
    }
    return ParseJson(*text, "content/" + std::string(path));
}

std::shared_ptr<Template> Resources::LoadTemplate(std::string_view path) {
    auto key = std::make_pair(std::type_index(typeid(Template)), std::string(path));
    if (auto found = FindCached(key)) return std::static_pointer_cast<Template>(found);
    auto& loading = State().loading;
    // A template enters the cache only once built, so a cycle cannot be answered from there. If A
    // includes B and B includes A, the list holds A and B when A is asked for again, and that
    // inner load gives null.
    if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
        Log::Error("content/" + std::string(path) + ": template includes itself");
        return nullptr;
    }
    auto json = ReadJson(path);
    if (!json) return nullptr;
    // Pushed only after the early returns, so each push is matched by the pop after FromJson.
    loading.emplace_back(path);
    LoadContext ctx("content/" + std::string(path));
    auto result = Template::FromJson(*json, std::string(path), ctx);
    loading.pop_back();
    StoreCached(key, result);
    return result;
}

// A missing file gives null, which Cached does not store, so a later call looks for the file
// again.
std::shared_ptr<TextAsset> Resources::LoadText(std::string_view path) {
    return Cached<TextAsset>(path, [&]() -> std::shared_ptr<TextAsset> {
        auto text = ReadText(path);
        if (!text) {
            Log::Error("content/" + std::string(path) + ": file not found");
            return nullptr;
        }
        return std::make_shared<TextAsset>(TextAsset{std::string(path), std::move(*text)});
    });
}

// All data assets share the DataAsset key, whatever their concrete type. A cache hit therefore
// returns before the expected type is compared; LoadData's dynamic cast then turns a mismatch into
// null.
std::shared_ptr<DataAsset> Resources::LoadDataAsset(std::string_view path, const TypeInfo* expected) {
    auto key = std::make_pair(std::type_index(typeid(DataAsset)), std::string(path));
    if (auto found = FindCached(key)) return std::static_pointer_cast<DataAsset>(found);
    auto json = ReadJson(path);
    if (!json) return nullptr;
    LoadContext ctx("content/" + std::string(path));
    if (!json->is_object() || !json->contains("type") || !(*json)["type"].is_string()) {
        ctx.Error("type", "a data asset needs a \"type\" name");
        return nullptr;
    }
    std::string type = (*json)["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info || !info->createAsset) {
        ctx.Error("type", "unknown data asset type \"" + type + "\"");
        return nullptr;
    }
    if (expected && expected != info) {
        ctx.Error("type", "expected a " + expected->name + ", found a " + type);
        return nullptr;
    }
    std::shared_ptr<DataAsset> asset = info->createAsset();
    asset->assetPath = std::string(path);
    // Without "fields" the asset keeps the values createAsset gave it.
    if (json->contains("fields")) {
        LoadContext::Scope scope(ctx, "fields");
        info->ReadFields(info->castAsset(asset.get()), (*json)["fields"], ctx);
    }
    ctx.RunFixups(); // data assets hold no scene references; anything left is reported
    StoreCached(key, asset);
    return asset;
}

// Names come back relative to the content root even when a folder is given, so they can be passed
// to the loaders: "Stages/Straight.json" listed under "Stages" gives "Stages/Straight".
std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> out;
    fs::path base = fs::path(State().root);
    fs::path dir = folder.empty() ? base : base / std::string(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        fs::path rel = fs::relative(it->path(), base, ec);
        std::string s = rel.generic_string();
        for (const char* ext : {".json", ".txt"})
            if (s.size() > 5 && s.ends_with(ext)) s.resize(s.size() - std::string_view(ext).size());
        out.push_back(s);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Forgetting the failures too lets LoadDeferred try those paths again. Assets still held elsewhere
// live on through their shared pointers.
void Resources::ClearCache() {
    State().cache.clear();
    State().failed.clear();
}

void Resources::SetLoadOnFirstUse(bool lazy) {
    State().lazy = lazy;
}

bool Resources::LoadsOnFirstUse() {
    return State().lazy;
}

bool AssetsLoadOnFirstUse() {
    return Resources::LoadsOnFirstUse();
}

bool Resources::HasFailed(const Key& key) {
    return State().failed.contains(key);
}

// Only LoadDeferred consults this set; a plain Load of the same path still tries the file.
void Resources::RememberFailure(const Key& key) {
    State().failed.insert(key);
}

std::shared_ptr<void> Resources::FindCached(const Key& key) {
    auto& cache = State().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::StoreCached(const Key& key, std::shared_ptr<void> value) {
    State().cache[key] = std::move(value);
}

// ---------------------------------------------------------------- layers

namespace {
// A name's position is its layer number. Layer 0 is "Default" until Set replaces the list.
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
} // namespace

// Names past the first 32 are dropped, and an empty list becomes "Default", so layer 0 has a name
// after each call.
void Layers::Set(std::vector<std::string> names) {
    if (names.empty()) names.push_back("Default");
    if (names.size() > 32) names.resize(32);
    LayerNames() = std::move(names);
}

void Layers::Load() {
    auto json = Resources::ReadJson("Layers");
    if (!json) return;
    LoadContext ctx("content/Layers");
    std::vector<std::string> names;
    std::string error;
    if (!json->is_object() || !json->contains("layers") ||
        !FieldCodec<std::vector<std::string>>::Read((*json)["layers"], names, ctx, error)) {
        // The error text is still empty when the shape checks fail before the codec runs, hence
        // the general message. The early return keeps the names set before.
        ctx.Error("layers", error.empty() ? "expected {\"layers\": [names]}" : error);
        return;
    }
    Set(std::move(names));
}

// With duplicate names the lowest index wins.
int Layers::NameToLayer(std::string_view name) {
    auto& names = LayerNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// A number without a name comes back as its digits: with two names, layer 5 gives "5".
std::string Layers::LayerToName(int layer) {
    auto& names = LayerNames();
    return layer >= 0 && layer < static_cast<int>(names.size()) ? names[layer] : std::to_string(layer);
}

const std::vector<std::string>& Layers::Names() {
    return LayerNames();
}

} // namespace Engine
