/*
 * Draws antialiased shapes, text and pictures into an image in memory and saves it as PNG. Each
 * shape is reduced to how much of a pixel it covers, from 0 to 1, and Cover clips and blends that
 * pixel. Rectangles and lines go through FillPolygon, while circles and glyphs derive coverage
 * from the distance to their edge. Coordinates are in pixels with y pointing down, and the centre
 * of pixel x lies at x + 0.5.
 */
#include "Canvas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tools {

using Engine::Color;
using Engine::Vec2;

Canvas::Canvas(int width, int height, Color background) : _image(width, height, background) {}

// Coverage scales the colour's alpha: half a pixel of a colour with alpha 0.6 blends at 0.3.
// Pixels outside the image are dropped here, so callers may loop past its borders.
void Canvas::Cover(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= _image.width || y >= _image.height || coverage <= 0.0f) return;
    _image.Blend(x, y, color, std::min(coverage, 1.0f) * color.a);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Color color) {
    FillPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color);
}

void Canvas::FillCircle(float cx, float cy, float radius, Color color) {
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measured from the pixel's centre, which makes the edge one pixel soft: at radius 5 a
            // distance of 4.5 is fully covered, 5 is half and 5.5 is not covered.
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            Cover(x, y, color, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float width, Color color) {
    int x0 = static_cast<int>(std::floor(cx - radius - width)),
        x1 = static_cast<int>(std::ceil(cx + radius + width));
    int y0 = static_cast<int>(std::floor(cy - radius - width)),
        y1 = static_cast<int>(std::ceil(cy + radius + width));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The same soft edge on both sides of the ring: with radius 20 and width 4, distance
            // 20 is full, 18 and 22 are half.
            Cover(x, y, color, std::clamp(width * 0.5f - std::fabs(d - radius) + 0.5f, 0.0f, 1.0f));
        }
}

// Fills by the even-odd rule and closes the outline itself, so concave shapes work and the
// direction of the points does not matter. Coverage is exact across a row and sampled in four
// steps down it.
void Canvas::FillPolygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Vec2& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(minX))),
        x1 = std::min(_image.width - 1, static_cast<int>(maxX));
    int y0 = std::max(0, static_cast<int>(std::floor(minY))),
        y1 = std::min(_image.height - 1, static_cast<int>(maxY));
    // Four sample rows per pixel; the crossings of each row give its covered spans.
    constexpr int Rows = 4;
    // A polygon beside the image leaves x1 below x0; without the max the negative size would turn
    // into a huge one.
    std::vector<float> coverage(static_cast<size_t>(std::max(0, x1 - x0 + 1)));
    std::vector<float> crossings;
    for (int y = y0; y <= y1; ++y) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int r = 0; r < Rows; ++r) {
            float sy = static_cast<float>(y) + (static_cast<float>(r) + 0.5f) / Rows;
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                Vec2 a = points[i], b = points[(i + 1) % points.size()];
                // Counts an edge only if its ends lie on different sides of the row. A corner
                // exactly on the row is thus not counted twice, the crossings stay even in number,
                // and level edges, which would divide by zero below, are skipped.
                if ((a.y <= sy) == (b.y <= sy)) continue;
                crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                float l = std::max(crossings[i], static_cast<float>(x0));
                float h = std::min(crossings[i + 1], static_cast<float>(x1 + 1));
                for (int x = static_cast<int>(std::floor(l)); x < h && x <= x1; ++x) {
                    // A span from 2.25 to 4.5 covers 0.75 of pixel 2, all of pixel 3 and half of
                    // pixel 4; each sample row adds a quarter of that.
                    float covered =
                        std::min(h, static_cast<float>(x + 1)) - std::max(l, static_cast<float>(x));
                    if (covered > 0) coverage[static_cast<size_t>(x - x0)] += covered / Rows;
                }
            }
        }
        // Blended once per pixel after all four rows, so a translucent colour is not applied
        // repeatedly.
        for (int x = x0; x <= x1; ++x)
            Cover(x, y, color, coverage[static_cast<size_t>(x - x0)]);
    }
}

void Canvas::Line(Vec2 a, Vec2 b, float width, Color color) {
    Vec2 d = b - a;
    float length = glm::length(d);
    // Too short to have a direction, and dividing by its length would fail, so it becomes a dot.
    if (length < 1e-4f) {
        FillCircle(a.x, a.y, width * 0.5f, color);
        return;
    }
    // The normal at half the width; the four corners lie on either side of the ends, which are cut
    // square.
    Vec2 n = Vec2(-d.y, d.x) / length * (width * 0.5f);
    FillPolygon({a + n, b + n, b - n, a - n}, color);
}

// Gaps are as long as dashes, and the last dash is cut at the end: 45 pixels with dash 7 gives
// dashes from 0, 14, 28 and 42, the last only 3 long.
void Canvas::DashedLine(Vec2 a, Vec2 b, float width, float dash, Color color) {
    float length = glm::length(b - a);
    if (length < 1e-4f || dash <= 0) return;
    Vec2 u = (b - a) / length;
    for (float s = 0; s < length; s += 2 * dash)
        Line(a + u * s, a + u * std::min(length, s + dash), width, color);
}

// Here x is the left edge, centre or right edge of the text, depending on align, and y its top.
// Returns the width laid out.
float Canvas::Text(float x, float y, std::string_view text, float size, Color color,
                   Engine::Font::Align align, Engine::Font::Face face) {
    const Engine::Font& font = Engine::Font::Get(face);
    Engine::Font::Layout layout;
    font.LayoutText(text, size, align, 0, layout, true);
    float left = x;
    if (align == Engine::Font::Align::Center) left = x - layout.size.x * 0.5f;
    if (align == Engine::Font::Align::Right) left = x - layout.size.x;
    const auto& atlas = Engine::GlyphAtlas::Instance().Pixels();
    const int atlasSize = Engine::GlyphAtlas::Size;
    auto sample = [&](float u, float v) {
        // Stops just short of the last texel, so that the neighbour at ix + 1 still lies inside
        // the atlas.
        float fx = std::clamp(u * atlasSize - 0.5f, 0.0f, atlasSize - 1.001f);
        float fy = std::clamp(v * atlasSize - 0.5f, 0.0f, atlasSize - 1.001f);
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        float tx = fx - ix, ty = fy - iy;
        auto at = [&](int px, int py) {
            return static_cast<float>(atlas[static_cast<size_t>(py * atlasSize + px)]);
        };
        float top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
        float bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    };
    // Output pixels per bake pixel, for the field's distances.
    const float scale = size / Engine::Font::BakeSize;
    for (const auto& q : layout.quads) {
        float qx0 = left + q.p0.x, qx1 = left + q.p1.x;
        float qy0 = y - q.p1.y, qy1 = y - q.p0.y; // layout y is up from the top line
        for (int py = static_cast<int>(std::floor(qy0)); py <= static_cast<int>(std::ceil(qy1)); ++py)
            for (int px = static_cast<int>(std::floor(qx0)); px <= static_cast<int>(std::ceil(qx1)); ++px) {
                float fx = (static_cast<float>(px) + 0.5f - qx0) / (qx1 - qx0);
                float fy = (static_cast<float>(py) + 0.5f - qy0) / (qy1 - qy0);
                if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
                float u = q.uv0.x + fx * (q.uv1.x - q.uv0.x);
                // Runs from uv1 to uv0 because rows go down while the layout's y goes up.
                float v = q.uv1.y + fy * (q.uv0.y - q.uv1.y);
                // Turns the stored value into a distance from the outline in output pixels,
                // positive inside, so edges stay one pixel soft at any size.
                float distance = (sample(u, v) - Engine::Font::SdfOnEdge) / Engine::Font::SdfPerPixel * scale;
                Cover(px, py, color, std::clamp(distance + 0.5f, 0.0f, 1.0f));
            }
    }
    return layout.size.x;
}

void Canvas::Draw(const Engine::Image& picture, int x, int y, int w, int h) {
    if (picture.IsEmpty() || w <= 0 || h <= 0) return;
    for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx) {
            // The source pixels under this target pixel, averaged.
            int sx0 = tx * picture.width / w, sx1 = std::max(sx0 + 1, (tx + 1) * picture.width / w);
            int sy0 = ty * picture.height / h, sy1 = std::max(sy0 + 1, (ty + 1) * picture.height / h);
            Color sum(0.0f);
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx)
                    sum += picture.Get(sx, sy);
            sum /= static_cast<float>((sx1 - sx0) * (sy1 - sy0));
            // The averaged alpha is passed as coverage with an opaque colour, as Cover would
            // otherwise multiply it in twice.
            Cover(x + tx, y + ty, Color(sum.r, sum.g, sum.b, 1.0f), sum.a);
        }
}

bool Canvas::SavePng(const std::string& path) const {
    return SavePng(_image, path);
}

bool Canvas::SavePng(const Engine::Image& image, const std::string& path) {
    // Expects four bytes per pixel and rows without padding, hence the stride of width * 4.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace Tools
