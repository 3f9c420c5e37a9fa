/*
 * Fills square RGBA8 images with procedural patterns and gives the pixel operations for them.
 * GenerateTexture walks the pixels, works out for each a share t of colour B from the pattern, and
 * writes the mix of the two colours through Image::Set. Smooth softens the edges of shapes, and
 * Hash and Noise supply repeatable noise without stored state. TextureDesc::Key writes a
 * description's fields into one string.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine {

Image::Image(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // Converted once: atlases are megapixels, filled at start-up.
    uint8_t texel[4];
    for (int i = 0; i < 4; ++i)
        texel[i] = static_cast<uint8_t>(std::lround(Clamp01(fill[i]) * 255.0f));
    pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::copy_n(texel, 4, &pixels[i]);
}

Color Image::Get(int x, int y) const {
    // Reads outside the image give transparent black, and Set and Blend ignore such pixels, so
    // callers may draw across the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color(0.0f);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(std::lround(Clamp01(c[i]) * 255.0f));
}

void Image::Blend(int x, int y, Color c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    a = Clamp01(a * c.a);
    if (a <= 0) return;
    Color d = Get(x, y);
    // Colours are stored unmultiplied, so the weighted sum is divided by the new alpha. White at
    // 0.5 over a transparent pixel gives alpha 0.5 and still full white, not grey.
    float outA = a + d.a * (1 - a);
    Vec3 rgb = outA > 0 ? (Vec3(c) * a + Vec3(d) * d.a * (1 - a)) / outA : Vec3(0.0f);
    Set(x, y, Color(rgb, outA));
}

std::string TextureDesc::Key() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d|%.3f,%.3f,%.3f,%.3f|%.3f,%.3f,%.3f,%.3f|%.2f|%.3f|%d|%d", int(pattern),
                  colorA.r, colorA.g, colorA.b, colorA.a, colorB.r, colorB.g, colorB.b, colorB.a, angle,
                  fraction, repeats, size);
    return buf;
}

void TextureDesc::Reflect(TypeBuilder<TextureDesc>& t) {
    t.Field("pattern", &TextureDesc::pattern)
        .Field("colorA", &TextureDesc::colorA)
        .Field("colorB", &TextureDesc::colorB)
        .Field("angle", &TextureDesc::angle)
        .Field("fraction", &TextureDesc::fraction)
        .Field("repeats", &TextureDesc::repeats)
        .Field("size", &TextureDesc::size);
}

namespace {
// e0 must differ from e1, or this divides by zero; the pattern code keeps them apart by aa or by
// constants.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Tileable value noise.
float Hash(int x, int y, int period) {
    // The second step makes negative remainders positive: with period 8, -1 becomes 7 and 8
    // becomes 0, so opposite edges meet on the same values.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float Noise(float x, float y, int period) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float a = Hash(ix, iy, period), b = Hash(ix + 1, iy, period), c = Hash(ix, iy + 1, period),
          d = Hash(ix + 1, iy + 1, period);
    float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    return Lerp(Lerp(a, b, ux), Lerp(c, d, ux), uy);
}
} // namespace

Image GenerateTexture(const TextureDesc& d) {
    int n = std::clamp(d.size, 4, 1024);
    int repeats = std::clamp(d.repeats, 1, 64);
    Image img(n, n, d.colorA);
    float frac = Clamp01(d.fraction);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            float t = 0; // share of colour B
            switch (d.pattern) {
            case TextureDesc::Pattern::None:
                break;
            case TextureDesc::Pattern::Stripes: {
                // Stripes must wrap: use a direction with whole periods across both axes.
                float a = d.angle * Deg2Rad;
                // Angle 45 with 4 repeats gives 2.83 on both axes, rounded to 3 whole periods
                // each; the actual angle and spacing can thus differ a little from those asked
                // for.
                float kx = std::round(std::sin(a) * repeats), ky = std::round(std::cos(a) * repeats);
                if (kx == 0 && ky == 0) ky = 1;
                float s = u * kx + v * ky;
                float f = s - std::floor(s);
                // s changes by sqrt(kx * kx + ky * ky) / n per pixel, so the soft edge reaches 1.5
                // pixels to either side of the stripe's border.
                float aa = 1.5f * std::sqrt(kx * kx + ky * ky) / n;
                t = Smooth(0.5f - frac * 0.5f - aa, 0.5f - frac * 0.5f + aa, f) *
                    (1 - Smooth(0.5f + frac * 0.5f - aa, 0.5f + frac * 0.5f + aa, f));
                break;
            }
            case TextureDesc::Pattern::Checker: {
                int cx = static_cast<int>(u * repeats), cy = static_cast<int>(v * repeats);
                t = ((cx + cy) % 2) ? 1.0f : 0.0f;
                break;
            }
            case TextureDesc::Pattern::Dots: {
                float fx = u * repeats - std::floor(u * repeats) - 0.5f;
                float fy = v * repeats - std::floor(v * repeats) - 0.5f;
                float r = std::sqrt(fx * fx + fy * fy);
                // The root makes the dot's area grow in step with the fraction: 0.25 gives radius
                // 0.25, and 1 gives 0.5, which touches the cell's sides.
                float radius = 0.5f * std::sqrt(frac);
                float aa = 1.5f * repeats / n;
                t = 1 - Smooth(radius - aa, radius + aa, r);
                break;
            }
            case TextureDesc::Pattern::Gradient:
                t = v;
                break;
            case TextureDesc::Pattern::Noise:
                // Each layer's period equals its cell count, so it wraps. The weights add up to 1
                // and the default fraction 0.5 leaves them unscaled; larger fractions can pass 1
                // and are cut by the clamp below.
                t = (Noise(u * 8, v * 8, 8) * 0.6f + Noise(u * 16, v * 16, 16) * 0.4f) * frac * 2;
                break;
            case TextureDesc::Pattern::Banknote: {
                // A note: light border, darker oval in the middle, fine lines.
                float bx = std::min(u, 1 - u), by = std::min(v, 1 - v);
                float border = 1 - Smooth(0.06f, 0.075f, std::min(bx, by));
                float ox = (u - 0.5f) / 0.22f, oy = (v - 0.5f) / 0.32f;
                float oval = 1 - Smooth(0.9f, 1.0f, std::sqrt(ox * ox + oy * oy));
                // Only the oval's outer part gets the ring: the centre stays at 0.35 and the rim
                // rises to 0.75.
                float ring = Smooth(0.78f, 0.84f, std::sqrt(ox * ox + oy * oy)) * oval;
                float lines = (std::fmod(v * 24.0f, 1.0f) < 0.18f ? 0.25f : 0.0f) * (1 - oval) * (1 - border);
                t = std::clamp(border * 0.55f + oval * 0.35f + ring * 0.4f + lines, 0.0f, 1.0f);
                break;
            }
            }
            img.Set(x, y, glm::mix(d.colorA, d.colorB, Clamp01(t)));
        }
    return img;
}

} // namespace Engine
