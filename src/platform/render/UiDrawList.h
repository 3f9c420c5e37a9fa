// UiDrawList: the 2D drawing path for the user interface. Widgets add filled rounded rectangles
// (with an optional soft drop shadow), images (sprite, tint, fill amount for radial, horizontal
// and vertical fills, an optional material so a shine can sweep across) and text; the renderer
// draws them after the 3D pass in the order they were added.
//
// Coordinates are framebuffer pixels with the origin at the bottom-left, y up (the same as touch
// positions). BuildUiGeometry turns a list into vertices and clip-separated batches without GL,
// so what a list draws can be tested headless.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Font.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Sprite;
class Material;

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0; // bottom-left corner and size
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class UiDrawList {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    // Horizontal: Left/Right; Vertical: Bottom/Top; Radial360: Bottom, Right, Top, Left.
    enum class FillOrigin { Left = 0, Right = 1, Bottom = 2, Top = 3 };
    enum class VerticalAlign { Top, Middle, Bottom };

    struct Shadow {
        Vec2 offset{0, -8};
        float blur = 18;
        Color color{0.1f, 0.1f, 0.2f, 0.22f};
    };
    // Rotation is in degrees, counter-clockwise, about the pivot (0..1 across the rectangle).
    struct Transform {
        float rotation = 0;
        Vec2 pivot{0.5f, 0.5f};
    };
    struct ImageOptions {
        FillMethod fill = FillMethod::None;
        float fillAmount = 1;
        FillOrigin origin = FillOrigin::Bottom;
        bool clockwise = true;
        bool preserveAspect = false;
        std::shared_ptr<Material> material; // reads _ShineLocation, _ShineWidth, _ShineColor, _ShinePower
        Transform transform;
    };
    struct TextStyle {
        Font::Face face = Font::Face::Bold;
        float size = 48;
        Color color{1.0f};
        Font::Align align = Font::Align::Center;
        VerticalAlign verticalAlign = VerticalAlign::Middle;
        bool wrap = false;
        Color outlineColor{0, 0, 0, 1};
        float outlineWidth = 0; // pixels
        Vec2 shadowOffset{0, 0};
        Color shadowColor{0, 0, 0, 0}; // alpha 0: no shadow
        Transform transform;
    };

    struct Command {
        enum class Kind { RoundedRect, Image, Text, PushClip, PopClip };
        Kind kind = Kind::RoundedRect;
        UiRect rect;
        Color color{1.0f};
        float radius = 0;
        bool hasShadow = false;
        Shadow shadow;
        std::shared_ptr<Sprite> sprite;
        ImageOptions image;
        std::string text;
        TextStyle textStyle;
        Transform transform;
    };

    void Clear() { _commands.clear(); }
    bool Empty() const { return _commands.empty(); }
    const std::vector<Command>& Commands() const { return _commands; }

    void RoundedRect(const UiRect& rect, float radius, Color color);
    void RoundedRect(const UiRect& rect, float radius, Color color, const Shadow* shadow);
    void RoundedRect(const UiRect& rect, float radius, Color color, const Shadow* shadow,
                     const Transform& transform);
    // A null sprite draws the plain tint.
    void Image(const UiRect& rect, std::shared_ptr<Sprite> sprite, Color color);
    void Image(const UiRect& rect, std::shared_ptr<Sprite> sprite, Color color, const ImageOptions& options);
    void Text(const UiRect& rect, std::string_view text, const TextStyle& style);
    // Later commands draw only inside `rect` (intersected with the clip in force) until PopClip.
    void PushClip(const UiRect& rect);
    void PopClip();

private:
    std::vector<Command> _commands;
};

// ---------------------------------------------------------------- geometry

struct UiVertex {
    Vec2 position;
    Vec2 uv;         // atlas coordinates (sprites, glyphs)
    Vec2 local;      // rect: pixels from the centre; image: 0..1 across it
    uint32_t color;  // RGBA8
    uint32_t color2; // text outline / shine colour, RGBA8
    Vec4 params;     // x = mode (0 rect, 1 image, 2 text), then per mode
    Vec4 extra;
};

struct UiBatch {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    UiRect clip;
};

struct UiGeometry {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

uint32_t PackColor(Color c);
void BuildUiGeometry(const UiDrawList& list, UiGeometry& out);

} // namespace Engine
