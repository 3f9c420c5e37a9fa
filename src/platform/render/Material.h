// Material: how a surface is shaded. A colour, an optional procedural texture, named float and
// colour parameters (what UI effects such as the shine sweep animate), and flags: transparent
// (drawn after opaque, back to front), unlit, double-sided, plus a rim term for the cartoon look.
//
// Loaded by path (content/Materials/<name>.json):
//   {"color": "#ffa733", "rim": 0.35, "transparent": false, "texture": {"pattern": "Stripes", ...},
//    "floats": {"_ShineWidth": 0.1}, "colors": {"_ShineColor": "#ffffff"}}
// A material asset is shared by every renderer that names it; Clone() makes an own copy.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Material {
public:
    Material();

    std::string name;
    Color color{1.0f};
    Color emission{0.0f, 0.0f, 0.0f, 1.0f}; // added light, for glowing bits
    bool transparent = false;
    bool unlit = false;
    bool doubleSided = false;
    float rimStrength = 0.25f;
    Color rimColor{1.0f};
    float specular = 0.0f; // highlight strength (glass, gold)
    float shininess = 32.0f;
    float shadowReceive = 1.0f; // 0 ignores shadows
    int sortOrder = 0;          // transparent: drawn after lower orders
    TextureDesc texture;        // pattern None: no texture
    Vec2 textureScale{1.0f};

    bool HasTexture() const { return texture.pattern != TextureDesc::Pattern::None; }

    // --- named parameters
    static int PropertyToID(std::string_view propertyName);
    static std::string PropertyName(int id);
    void SetFloat(std::string_view propertyName, float value) { SetFloat(PropertyToID(propertyName), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view propertyName, float fallback = 0.0f) const;
    float GetFloat(int id, float fallback = 0.0f) const;
    bool HasFloat(std::string_view propertyName) const;
    void SetColor(std::string_view propertyName, Color value);
    Color GetColor(std::string_view propertyName, Color fallback = Color(1.0f)) const;
    bool HasColor(std::string_view propertyName) const;
    const std::map<int, float>& Floats() const { return _floats; }
    const std::map<int, Color>& Colors() const { return _colors; }

    // Bumps the version (call after editing the public fields).
    void MarkChanged() { ++_version; }
    uint64_t Id() const { return _id; }
    uint64_t Version() const { return _version; }

    std::shared_ptr<Material> Clone() const;

    // Problems are reported with the file and field; bad values keep their defaults.
    static std::shared_ptr<Material> FromJson(const Json& json, LoadContext& ctx);
    static std::shared_ptr<Material> LoadAsset(std::string_view path);
    // The white material drawn when a renderer has none.
    static const std::shared_ptr<Material>& Default();

private:
    uint64_t _id;
    uint64_t _version = 1;
    std::map<int, float> _floats;
    std::map<int, Color> _colors;
};

} // namespace Engine
