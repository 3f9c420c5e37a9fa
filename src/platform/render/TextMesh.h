// TextMesh: text standing in the world (the stack's "$ 25" label, numbers on the finish board).
// The text lies in its object's xy plane, readable from a camera looking along the object's +z;
// `billboard` turns it to face the camera instead. Sizes are world units: `characterSize` is the
// height of one line's glyphs (ascent to descent).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Bounds.h"
#include "platform/render/Font.h"

#include <string>

namespace Engine {

class TextMesh : public Component {
public:
    enum class Style { Regular = 0, Bold = 1, Icons = 2 };
    TR_NESTED_ENUM(Style, {"Regular", 0}, {"Bold", 1}, {"Icons", 2})
    enum class Alignment { Left = 0, Center = 1, Right = 2 };
    TR_NESTED_ENUM(Alignment, {"Left", 0}, {"Center", 1}, {"Right", 2})
    enum class Anchor { Top = 0, Middle = 1, Bottom = 2 };
    TR_NESTED_ENUM(Anchor, {"Top", 0}, {"Middle", 1}, {"Bottom", 2})

    std::string text;
    Style style = Style::Bold;
    float characterSize = 1.0f;
    Color color{1.0f};
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f; // share of the glyph height, 0..0.25
    Alignment alignment = Alignment::Center;
    Anchor anchor = Anchor::Middle;
    bool billboard = false;
    float maxWidth = 0; // world units; 0 never wraps

    static void Reflect(TypeBuilder<TextMesh>& t);
    void OnEnable() override;
    void OnDisable() override;

    void SetText(std::string value) { text = std::move(value); }

    // Glyph quads in the object's frame (anchored), laid out again only when something changed.
    const Font::Layout& GetLayout() const;
    // Offset that anchors the layout box at the object's origin.
    Vec2 AnchorOffset() const;
    Bounds LocalBounds() const;
    Bounds GetBounds() const;
    Font& GetFont() const;

private:
    mutable Font::Layout _layout;
    mutable std::string _layoutText;
    mutable float _layoutSize = -1, _layoutWidth = -1;
    mutable int _layoutStyle = -1, _layoutAlign = -1;
    mutable uint64_t _atlasVersionSeen = 0;
};

} // namespace Engine
