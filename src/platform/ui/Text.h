// Text: a label. Fonts by name ("Comfortaa-Bold", "Comfortaa-Regular", "FontAwesome"); a
// codepoint the text face lacks comes from the icon face, so "\uf005 12" mixes an icon and
// digits. Sizes are canvas units. With bestFit the size shrinks (down to minSize) until the text
// fits its rectangle; with wrap lines break at spaces to the rectangle's width.
#pragma once

#include "platform/render/Font.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace Engine::UI {

class Text : public Graphic {
public:
    std::string font = "Comfortaa-Bold";
    float fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 120;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0; // canvas units
    Vec2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0}; // alpha 0: no shadow

    const std::string& GetText() const { return _text; }
    // Through the setter only: a change marks the layout dirty (a label may size its rectangle).
    void SetText(std::string value);

    // The face a font name stands for (an unknown name is reported once and reads as bold).
    static Font::Face FaceOf(std::string_view fontName);
    Font::Face Face() const;
    // The size drawn: fontSize, or the best fit for the rectangle.
    float UsedFontSize() const;
    // Width and height the text needs (height for the rectangle's width when wrapping).
    float PreferredWidth() const;
    float PreferredHeight() const;

    void Draw(DrawContext& context) const override;
    float PreferredSize(int axis) const override { return axis == 0 ? PreferredWidth() : PreferredHeight(); }

    static void Reflect(TypeBuilder<Text>& t);

private:
    std::string _text;
    float BestFit(const Font& f, Vec2 box, float lo, float hi) const;
    // The last best fit, so a label that does not change measures once, not every frame.
    struct FitCache {
        std::string text;
        Vec2 box{-1.0f};
        float minSize = -1, maxSize = -1, size = 0;
        bool wrap = false;
        Font::Face face = Font::Face::Bold;
    };
    mutable FitCache _fit;
};

} // namespace Engine::UI
