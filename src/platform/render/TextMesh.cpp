/*
 * Keeps a laid-out copy of a world-space text and works out where its box lies and how much room
 * it takes. The work starts from GetLayout, which lays the glyphs out again only when an input
 * differs from the cached one. AnchorOffset places that box against the object's origin,
 * LocalBounds turns the two into a flat box, and GetBounds carries it into the world. While
 * enabled, the component stands in its scene's RenderRegistry list.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/SceneObject.h"
#include "platform/render/RenderRegistry.h"

namespace Engine {

void TextMesh::Reflect(TypeBuilder<TextMesh>& t) {
    t.Field("text", &TextMesh::text)
        .Field("style", &TextMesh::style)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("color", &TextMesh::color)
        .Field("outlineColor", &TextMesh::outlineColor)
        .Field("outlineWidth", &TextMesh::outlineWidth)
        .Field("alignment", &TextMesh::alignment)
        .Field("anchor", &TextMesh::anchor)
        .Field("billboard", &TextMesh::billboard)
        .Field("maxWidth", &TextMesh::maxWidth);
}
TR_COMPONENT(Engine::TextMesh, "TextMesh")

void TextMesh::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetScene()).textMeshes, this);
}
void TextMesh::OnDisable() {
    if (auto* r = GetScene().FindModule<RenderRegistry>()) RenderRegistry::Remove(r->textMeshes, this);
}

Font& TextMesh::GetFont() const {
    return Font::Get(static_cast<Font::Face>(std::clamp(int(style), 0, 2)));
}

const Font::Layout& TextMesh::GetLayout() const {
    // A NaN size would never equal _layoutSize and so force a new layout on each call; it becomes
    // 0 here.
    float size = std::isfinite(characterSize) ? std::clamp(characterSize, 0.0f, 1000.0f) : 0.0f;
    // A version lower than the one last seen means the atlas counter began again, so the cached
    // quads are dropped even if the text is the same.
    bool atlasReset = GlyphAtlas::Instance().Version() < _atlasVersionSeen;
    if (atlasReset || _layoutText != text || _layoutSize != size || _layoutWidth != maxWidth ||
        _layoutStyle != int(style) || _layoutAlign != int(alignment)) {
        auto align = alignment == Alignment::Left    ? Font::Align::Left
                     : alignment == Alignment::Right ? Font::Align::Right
                                                     : Font::Align::Center;
        GetFont().LayoutText(text, size, align, std::max(0.0f, maxWidth), _layout, true);
        _layoutText = text;
        _layoutSize = size;
        _layoutWidth = maxWidth;
        _layoutStyle = int(style);
        _layoutAlign = int(alignment);
    }
    _atlasVersionSeen = GlyphAtlas::Instance().Version();
    return _layout;
}

Vec2 TextMesh::AnchorOffset() const {
    const Font::Layout& l = GetLayout();
    float boxW = maxWidth > 0 ? maxWidth : l.size.x;
    Vec2 off(0.0f);
    if (alignment == Alignment::Center) off.x = -boxW * 0.5f;
    if (alignment == Alignment::Right) off.x = -boxW;
    // The layout hangs down from its origin, so Top needs no shift. With a height of 2, Middle
    // gives 1 and the box runs from 1 down to -1.
    if (anchor == Anchor::Middle) off.y = l.size.y * 0.5f;
    if (anchor == Anchor::Bottom) off.y = l.size.y;
    return off;
}

Bounds TextMesh::LocalBounds() const {
    const Font::Layout& l = GetLayout();
    if (text.empty()) return {};
    Vec2 off = AnchorOffset();
    float boxW = maxWidth > 0 ? maxWidth : l.size.x;
    return Bounds::FromMinMax(Vec3(off.x, off.y - l.size.y, 0), Vec3(off.x + boxW, off.y, 0));
}

Bounds TextMesh::GetBounds() const {
    Bounds local = LocalBounds();
    if (local.IsEmpty()) return {};
    if (!billboard) return local.Transformed(GetObject().LocalToWorld());
    // Facing the camera it may turn any way: a sphere around the box.
    Vec3 s = glm::abs(GetObject().LossyScale());
    float r = std::max(glm::length(local.min), glm::length(local.max)) * std::max({s.x, s.y, s.z});
    return Bounds::FromCenterSize(GetObject().Position(), Vec3(2 * r + 1e-4f));
}

} // namespace Engine
