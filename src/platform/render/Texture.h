// Texture: RGBA8 images made in code. Materials name a procedural pattern (stripes for hazards,
// checker for the finish line, banknote print for money...) and the backend uploads the image
// once per distinct description.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA8, rows from the top

    Image() = default;
    Image(int w, int h, Color fill = Color(0.0f));
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    Color Get(int x, int y) const;
    void Set(int x, int y, Color c);
    // Alpha-blends `c` over the pixel with coverage `a` (0..1).
    void Blend(int x, int y, Color c, float a);
};

struct TextureDesc {
    enum class Pattern { None, Stripes, Checker, Dots, Gradient, Noise, Banknote };
    TR_NESTED_ENUM(Pattern, {"None", 0}, {"Stripes", 1}, {"Checker", 2}, {"Dots", 3}, {"Gradient", 4},
                   {"Noise", 5}, {"Banknote", 6})

    Pattern pattern = Pattern::None;
    Color colorA{1.0f};
    Color colorB{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 45;      // stripes: degrees from vertical
    float fraction = 0.5f; // stripes/dots: share of colour B
    int repeats = 4;       // stripes, checker squares, dots per side
    int size = 128;        // pixels per side

    bool operator==(const TextureDesc&) const = default;
    std::string Key() const;
    static void Reflect(TypeBuilder<TextureDesc>& t);
};

// Draws the pattern (tileable: every pattern wraps at the image edges).
Image GenerateTexture(const TextureDesc& desc);

} // namespace Engine
