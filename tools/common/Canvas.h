// Canvas: a small 2D drawing surface for the content tools' pictures (the balance chart, the
// level previews): filled rectangles, circles, polygons and thick lines with soft edges, and text
// in the game's own fonts, written out as PNG. Pixels, origin at the top-left, y down.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tools {

class Canvas {
public:
    Canvas(int width, int height, Engine::Color background);

    int Width() const { return _image.width; }
    int Height() const { return _image.height; }
    const Engine::Image& GetImage() const { return _image; }

    void FillRect(float x0, float y0, float x1, float y1, Engine::Color color);
    void FillCircle(float cx, float cy, float radius, Engine::Color color);
    void StrokeCircle(float cx, float cy, float radius, float width, Engine::Color color);
    // Any simple polygon (either winding); edges are softened over one pixel.
    void FillPolygon(const std::vector<Engine::Vec2>& points, Engine::Color color);
    void Line(Engine::Vec2 a, Engine::Vec2 b, float width, Engine::Color color);
    // A line of dashes `dash` long with gaps as long.
    void DashedLine(Engine::Vec2 a, Engine::Vec2 b, float width, float dash, Engine::Color color);
    // Text whose top-left (Left), top-centre (Center) or top-right (Right) corner is at (x, y);
    // `size` is the pixel height from ascent to descent. Returns the width drawn.
    float Text(float x, float y, std::string_view text, float size, Engine::Color color,
               Engine::Font::Align align = Engine::Font::Align::Left,
               Engine::Font::Face face = Engine::Font::Face::Bold);
    // Another picture drawn at (x, y), scaled to w x h (box filter).
    void Draw(const Engine::Image& picture, int x, int y, int w, int h);

    // False (with a line on stderr) when the file cannot be written.
    bool SavePng(const std::string& path) const;
    static bool SavePng(const Engine::Image& image, const std::string& path);

private:
    void Cover(int x, int y, Engine::Color color, float coverage);

    Engine::Image _image;
};

} // namespace Tools
