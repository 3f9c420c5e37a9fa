/*
 * Stores a material's named floats and colours under integer ids and builds materials from JSON.
 * Names pass through PropertyToID, which all materials share, so an id found once works on each of
 * them. SetFloat and SetColor raise the version when a value changes. FromJson reports bad fields
 * to the LoadContext and carries on with the defaults; LoadAsset adds reading the file.
 */
#include "platform/render/Material.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <atomic>
#include <vector>

namespace Engine {

namespace {
// Ids start at 1, and the atomic counter keeps them distinct across threads.
uint64_t NextMaterialId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}
// A name's position is its id, so entries are only ever appended.
std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names;
    return names;
}
} // namespace

Material::Material() : _id(NextMaterialId()) {}

// Registers a name it has not met, even when called from a getter or a Has query. The search is
// linear with string compares, so frequent callers should keep the id.
int Material::PropertyToID(std::string_view propertyName) {
    auto& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == propertyName) return static_cast<int>(i);
    names.emplace_back(propertyName);
    return static_cast<int>(names.size() - 1);
}

std::string Material::PropertyName(int id) {
    auto& names = PropertyNames();
    return id >= 0 && id < static_cast<int>(names.size()) ? names[id] : std::string();
}

// Setting an equal value leaves the version alone, so it does not count as a change.
void Material::SetFloat(int id, float value) {
    auto it = _floats.find(id);
    if (it != _floats.end() && it->second == value) return;
    _floats[id] = value;
    ++_version;
}

float Material::GetFloat(std::string_view propertyName, float fallback) const {
    return GetFloat(PropertyToID(propertyName), fallback);
}

float Material::GetFloat(int id, float fallback) const {
    auto it = _floats.find(id);
    return it == _floats.end() ? fallback : it->second;
}

bool Material::HasFloat(std::string_view propertyName) const {
    return _floats.count(PropertyToID(propertyName)) > 0;
}

void Material::SetColor(std::string_view propertyName, Color value) {
    int id = PropertyToID(propertyName);
    auto it = _colors.find(id);
    if (it != _colors.end() && it->second == value) return;
    _colors[id] = value;
    ++_version;
}

Color Material::GetColor(std::string_view propertyName, Color fallback) const {
    auto it = _colors.find(PropertyToID(propertyName));
    return it == _colors.end() ? fallback : it->second;
}

bool Material::HasColor(std::string_view propertyName) const {
    return _colors.count(PropertyToID(propertyName)) > 0;
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    // The assignment below copies every member, the source's id included, so the new id is saved
    // first.
    uint64_t id = m->_id;
    *m = *this;
    m->_id = id; // a copy is its own material on the GPU side
    m->_version = 1;
    return m;
}

namespace {
// An absent key or an unreadable colour leaves `out` at its earlier value; only the latter is
// reported.
void ReadColorField(const Json& j, const char* key, Color& out, LoadContext& ctx) {
    if (!j.contains(key)) return;
    std::string error;
    Color c;
    if (ReadColor(j[key], c, error))
        out = c;
    else
        ctx.Error(key, error);
}
void ReadFloatField(const Json& j, const char* key, float& out, LoadContext& ctx, float lo, float hi) {
    float v = out;
    if (!ReadMember(j, key, v, ctx)) return;
    // The negated test also catches NaN. A specular of 7 is reported and becomes 4, whereas NaN or
    // infinity is reported and leaves the earlier value in place.
    if (!(v >= lo && v <= hi)) {
        ctx.Error(key, "value " + std::to_string(v) + " out of range, clamped");
        v = std::isfinite(v) ? std::clamp(v, lo, hi) : out;
    }
    out = v;
}
void ReadBoolField(const Json& j, const char* key, bool& out, LoadContext& ctx) {
    ReadMember(j, key, out, ctx);
}
} // namespace

// Never returns null: a value that is no object gives a default material and an error.
std::shared_ptr<Material> Material::FromJson(const Json& j, LoadContext& ctx) {
    auto m = std::make_shared<Material>();
    if (!j.is_object()) {
        ctx.Error("", "a material must be an object, got " + JsonTypeName(j));
        return m;
    }
    static const char* known[] = {"name",     "color",        "emission",      "transparent",
                                  "unlit",    "doubleSided",  "rim",           "rimColor",
                                  "specular", "shininess",    "shadowReceive", "sortOrder",
                                  "texture",  "textureScale", "floats",        "colors"};
    // Catches misspelt keys, which would otherwise be ignored silently. Loading goes on after the
    // report.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || it.key() == k;
        if (!ok) ctx.Error(it.key(), "unknown material field");
    }
    ReadMember(j, "name", m->name, ctx);
    ReadColorField(j, "color", m->color, ctx);
    ReadColorField(j, "emission", m->emission, ctx);
    ReadColorField(j, "rimColor", m->rimColor, ctx);
    ReadBoolField(j, "transparent", m->transparent, ctx);
    ReadBoolField(j, "unlit", m->unlit, ctx);
    ReadBoolField(j, "doubleSided", m->doubleSided, ctx);
    ReadFloatField(j, "rim", m->rimStrength, ctx, 0, 4);
    ReadFloatField(j, "specular", m->specular, ctx, 0, 4);
    ReadFloatField(j, "shininess", m->shininess, ctx, 1, 512);
    ReadFloatField(j, "shadowReceive", m->shadowReceive, ctx, 0, 1);
    // Clamped without a report, unlike the float fields: 5000 becomes 1000.
    if (int order = 0; ReadMember(j, "sortOrder", order, ctx)) m->sortOrder = std::clamp(order, -1000, 1000);
    if (j.contains("texture")) {
        LoadContext::Scope scope(ctx, "texture");
        if (j["texture"].is_object())
            TypeOf<TextureDesc>().ReadFields(&m->texture, j["texture"], ctx);
        else
            ctx.Error("", "expected an object");
        // Runs whether or not the fields could be read, so size and repeats always end up in
        // range.
        m->texture.size = std::clamp(m->texture.size, 4, 1024);
        m->texture.repeats = std::clamp(m->texture.repeats, 1, 64);
    }
    if (j.contains("textureScale")) {
        std::string error;
        Vec2 s;
        // A single number scales both axes, so 2 means (2, 2); anything else must read as two
        // floats.
        if (float scale = 1; j["textureScale"].is_number()) {
            if (ReadMember(j, "textureScale", scale, ctx)) m->textureScale = Vec2(scale);
        } else if (ReadFloats(j["textureScale"], &s[0], 2, error))
            m->textureScale = s;
        else
            ctx.Error("textureScale", error);
    }
    if (j.contains("floats")) {
        if (!j["floats"].is_object()) {
            ctx.Error("floats", "expected an object of numbers");
        } else {
            for (auto it = j["floats"].begin(); it != j["floats"].end(); ++it) {
                // The scope puts "floats" into the path of an error raised while reading the
                // member.
                LoadContext::Scope scope(ctx, "floats");
                if (float v = 0; ReadMember(j["floats"], it.key(), v, ctx)) m->SetFloat(it.key(), v);
            }
        }
    }
    if (j.contains("colors")) {
        if (!j["colors"].is_object()) {
            ctx.Error("colors", "expected an object of colours");
        } else {
            for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it) {
                Color c;
                std::string error;
                // A colour that fails to read is skipped and reported under its full key; the
                // others are still set.
                if (ReadColor(it.value(), c, error))
                    m->SetColor(it.key(), c);
                else
                    ctx.Error("colors." + it.key(), error);
            }
        }
    }
    return m;
}

// Null only when the JSON could not be had. Bad fields still give a material, and one without a
// name takes its path as the name.
std::shared_ptr<Material> Material::LoadAsset(std::string_view path) {
    auto json = Resources::ReadJson(path);
    if (!json) return nullptr;
    LoadContext ctx("content/" + std::string(path));
    auto m = FromJson(*json, ctx);
    if (m->name.empty()) m->name = std::string(path);
    return m;
}

// One instance shared by all callers, so a change to it shows everywhere; Clone it before altering
// anything.
const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> m = [] {
        auto d = std::make_shared<Material>();
        d->name = "Default";
        return d;
    }();
    return m;
}

} // namespace Engine
