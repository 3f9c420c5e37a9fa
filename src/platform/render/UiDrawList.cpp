/*
 * Records user interface drawing as a list of commands and turns that list into vertices, indices
 * and batches. The UiDrawList methods only append; nothing is measured, clipped or laid out until
 * BuildUiGeometry runs. That function paints the pending sprites, then walks the commands in order
 * with a Mesher, which sends rectangles, pictures and glyphs alike through Quad. The output keeps
 * the order of the commands, so later ones can lie over earlier ones. Changes of the clip split
 * the indices into batches, and the clip stack lives only for one build.
 */
#include "platform/render/UiDrawList.h"

#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

#include <cmath>

namespace Engine {

void UiDrawList::RoundedRect(const UiRect& rect, float radius, Color color) {
    RoundedRect(rect, radius, color, nullptr, Transform{});
}

void UiDrawList::RoundedRect(const UiRect& rect, float radius, Color color, const Shadow* shadow) {
    RoundedRect(rect, radius, color, shadow, Transform{});
}

void UiDrawList::Image(const UiRect& rect, std::shared_ptr<Sprite> sprite, Color color) {
    Image(rect, std::move(sprite), color, ImageOptions{});
}

void UiDrawList::RoundedRect(const UiRect& rect, float radius, Color color, const Shadow* shadow,
                             const Transform& transform) {
    Command c;
    c.kind = Command::Kind::RoundedRect;
    c.rect = rect;
    c.radius = radius;
    c.color = color;
    if (shadow) {
        c.hasShadow = true;
        c.shadow = *shadow;
    }
    c.transform = transform;
    _commands.push_back(std::move(c));
}

void UiDrawList::Image(const UiRect& rect, std::shared_ptr<Sprite> sprite, Color color,
                       const ImageOptions& options) {
    Command c;
    c.kind = Command::Kind::Image;
    c.rect = rect;
    c.sprite = std::move(sprite);
    c.color = color;
    c.image = options;
    c.transform = options.transform;
    _commands.push_back(std::move(c));
}

void UiDrawList::Text(const UiRect& rect, std::string_view text, const TextStyle& style) {
    Command c;
    c.kind = Command::Kind::Text;
    c.rect = rect;
    // The command owns its text, since the caller's view may be gone by the time the geometry is
    // built.
    c.text = std::string(text);
    c.textStyle = style;
    c.color = style.color;
    c.transform = style.transform;
    _commands.push_back(std::move(c));
}

void UiDrawList::PushClip(const UiRect& rect) {
    Command c;
    c.kind = Command::Kind::PushClip;
    c.rect = rect;
    _commands.push_back(std::move(c));
}

void UiDrawList::PopClip() {
    Command c;
    c.kind = Command::Kind::PopClip;
    _commands.push_back(std::move(c));
}

// Red lands in the lowest byte, so opaque red is 0xFF0000FF. Non-finite channels become 0 before
// the clamp and the rounding.
uint32_t PackColor(Color c) {
    auto b = [](float v) {
        return static_cast<uint32_t>(std::lround(Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f));
    };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

namespace {

// Appends geometry to `out` as the commands are walked. StartBatch must have run before the first
// Quad, because Quad counts its indices in the last batch.
struct Mesher {
    UiGeometry& out;
    // Each entry is already intersected with the ones below it, so the top alone is the clip in
    // force.
    std::vector<UiRect> clips;

    void StartBatch() {
        UiBatch b;
        b.firstIndex = static_cast<uint32_t>(out.indices.size());
        b.clipped = !clips.empty();
        if (b.clipped) b.clip = clips.back();
        out.batches.push_back(b);
    }

    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void Quad(const Vec2 pos[4], const Vec2 uv[4], const Vec2 local[4], uint32_t color, uint32_t color2,
              Vec4 params, Vec4 extra, const UiDrawList::Transform& t, const UiRect& frame) {
        uint32_t base = static_cast<uint32_t>(out.vertices.size());
        float a = t.rotation * Deg2Rad;
        float cs = std::cos(a), sn = std::sin(a);
        // The pivot is taken from the command's whole rectangle, not from this quad, so nine-slice
        // pieces, glyphs and a shadow turn together as one. local and uv stay unturned.
        Vec2 pivot = frame.Min() + t.pivot * Vec2(frame.width, frame.height);
        for (int i = 0; i < 4; ++i) {
            Vec2 p = pos[i];
            if (t.rotation != 0) {
                Vec2 d = p - pivot;
                // Counter-clockwise with y up: at 90 degrees an offset of (1, 0) becomes (0, 1).
                p = pivot + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
            }
            out.vertices.push_back(UiVertex{p, uv[i], local[i], color, color2, params, extra});
        }
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            out.indices.push_back(base + k);
        out.batches.back().indexCount += 6;
    }

    void Rect(const UiDrawList::Command& c) {
        const UiRect& r = c.rect;
        Vec2 half(std::fabs(r.width) * 0.5f, std::fabs(r.height) * 0.5f);
        float radius = std::clamp(c.radius, 0.0f, std::min(half.x, half.y));
        // The quad grows by `pad` to leave room for the soft edge, while the shape's true half
        // size goes into params; local runs beyond it, in pixels from the centre.
        auto emit = [&](Vec2 centre, float pad, Color color, float softness) {
            Vec2 e = half + Vec2(pad);
            Vec2 pos[4] = {centre + Vec2(-e.x, -e.y), centre + Vec2(e.x, -e.y), centre + Vec2(e.x, e.y),
                           centre + Vec2(-e.x, e.y)};
            Vec2 uv[4] = {};
            Vec2 local[4] = {Vec2(-e.x, -e.y), Vec2(e.x, -e.y), Vec2(e.x, e.y), Vec2(-e.x, e.y)};
            Quad(pos, uv, local, PackColor(color), 0, Vec4(0, half.x, half.y, radius),
                 Vec4(softness, 0, 0, 0), c.transform, r);
        };
        if (c.hasShadow && c.shadow.color.a > 0) {
            float blur = std::clamp(c.shadow.blur, 1.0f, 256.0f);
            emit(r.Center() + c.shadow.offset, blur, c.shadow.color, blur);
        }
        emit(r.Center(), 1.0f, c.color, 1.0f);
    }

    void Image(const UiDrawList::Command& c) {
        std::shared_ptr<Sprite> sprite = c.sprite ? c.sprite : Sprites::White();
        if (!sprite) return;
        const auto& opt = c.image;
        UiRect r = c.rect;
        // Fits the picture inside the rectangle and centres it: a square sprite in 200 by 100 gets
        // width 100 and moves 50 to the right. Sizes of 0 are left out, as the ratios would divide
        // by them.
        if (opt.preserveAspect && sprite->PixelSize().x > 0 && sprite->PixelSize().y > 0 && r.width > 0 &&
            r.height > 0) {
            float sa = sprite->PixelSize().x / sprite->PixelSize().y, ra = r.width / r.height;
            if (ra > sa) {
                float w = r.height * sa;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                float h = r.width / sa;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
        Vec4 params(1, 0, 1, 0);
        Vec4 extra(0.0f);
        uint32_t color2 = 0;
        float amount = Clamp01(opt.fillAmount);
        if (opt.fill == UiDrawList::FillMethod::Radial360) {
            if (amount <= 0) return;
            // The shader counts its start sides round the circle: bottom 0, right 1, top 2, left 3.
            int side = 0;
            switch (opt.origin) {
            case UiDrawList::FillOrigin::Bottom:
                side = 0;
                break;
            case UiDrawList::FillOrigin::Right:
                side = 1;
                break;
            case UiDrawList::FillOrigin::Top:
                side = 2;
                break;
            case UiDrawList::FillOrigin::Left:
                side = 3;
                break;
            }
            // Adding 4 marks the clockwise direction, so clockwise from the top is 2 + 4 = 6.
            params = Vec4(1, 1, amount, float(side + (opt.clockwise ? 4 : 0)));
        }
        if (opt.material) {
            const Material& m = *opt.material;
            static const int loc = Material::PropertyToID("_ShineLocation");
            static const int width = Material::PropertyToID("_ShineWidth");
            static const int power = Material::PropertyToID("_ShinePower");
            // A material that sets neither location nor width gives no shine. With one of them
            // set, the other takes its default and extra.w = 1 marks the shine.
            if (m.Floats().count(loc) || m.Floats().count(width)) {
                extra = Vec4(m.GetFloat(loc, 0), m.GetFloat(width, 0.1f), m.GetFloat(power, 0.5f), 1);
                color2 = PackColor(m.GetColor("_ShineColor", Color(1)));
            }
        }
        Color tint = c.color;
        if (opt.material) tint *= opt.material->color;
        uint32_t color = PackColor(tint);

        // Horizontal and vertical fills cut the quad; the shine and radial fill run in the shader
        // on the 0..1 coordinates across the whole image.
        float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        // An amount of 0.3 from the right gives x0 = 0.7; any origin other than Right fills from
        // the left, the default Bottom included. An amount of 0 adds no quad.
        if (opt.fill == UiDrawList::FillMethod::Horizontal) {
            if (amount <= 0) return;
            if (opt.origin == UiDrawList::FillOrigin::Right)
                x0 = 1 - amount;
            else
                x1 = amount;
        } else if (opt.fill == UiDrawList::FillMethod::Vertical) {
            if (amount <= 0) return;
            if (opt.origin == UiDrawList::FillOrigin::Top)
                y0 = 1 - amount;
            else
                y1 = amount;
        }
        Vec4 border = sprite->Border();
        // Filled images are never sliced: with a fill the sprite is drawn as one stretched quad
        // even if it has a border.
        bool sliced = opt.fill == UiDrawList::FillMethod::None &&
                      (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
        if (!sliced) {
            // The texture is cut by the same fractions as the quad, so a partial fill crops the
            // picture and does not squeeze it.
            auto lerpUv = [&](float fx, float fy) {
                return Vec2(Lerp(sprite->Uv0().x, sprite->Uv1().x, fx),
                            Lerp(sprite->Uv0().y, sprite->Uv1().y, fy));
            };
            Vec2 pos[4] = {{r.x + r.width * x0, r.y + r.height * y0},
                           {r.x + r.width * x1, r.y + r.height * y0},
                           {r.x + r.width * x1, r.y + r.height * y1},
                           {r.x + r.width * x0, r.y + r.height * y1}};
            Vec2 uv[4] = {lerpUv(x0, y0), lerpUv(x1, y0), lerpUv(x1, y1), lerpUv(x0, y1)};
            Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            Quad(pos, uv, local, color, color2, params, extra, c.transform, c.rect);
            return;
        }
        // Nine-slice: corners keep their pixel size (shrunk evenly when the rect is smaller).
        float sx = std::min(1.0f, r.width / std::max(border.x + border.z, 1e-3f));
        // Borders of 20 and 20 in a rectangle 20 high give 0.5. The smaller factor serves both
        // axes so that corners keep their proportions, and the 1e-3 avoids a division by zero.
        float sy = std::min(1.0f, r.height / std::max(border.y + border.w, 1e-3f));
        float s = std::min(sx, sy);
        float px[4] = {r.x, r.x + border.x * s, r.x + r.width - border.z * s, r.x + r.width};
        float py[4] = {r.y, r.y + border.y * s, r.y + r.height - border.w * s, r.y + r.height};
        Vec2 texel = (sprite->Uv1() - sprite->Uv0()) / glm::max(sprite->PixelSize(), Vec2(1.0f));
        // The cuts in the texture use the full border even when s is below 1, so shrunken corners
        // show their whole picture.
        float ux[4] = {sprite->Uv0().x, sprite->Uv0().x + border.x * texel.x,
                       sprite->Uv1().x - border.z * texel.x, sprite->Uv1().x};
        float uy[4] = {sprite->Uv0().y, sprite->Uv0().y + border.y * texel.y,
                       sprite->Uv1().y - border.w * texel.y, sprite->Uv1().y};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (px[i + 1] - px[i] <= 0 || py[j + 1] - py[j] <= 0) continue;
                Vec2 pos[4] = {
                    {px[i], py[j]}, {px[i + 1], py[j]}, {px[i + 1], py[j + 1]}, {px[i], py[j + 1]}};
                Vec2 uv[4] = {{ux[i], uy[j]}, {ux[i + 1], uy[j]}, {ux[i + 1], uy[j + 1]}, {ux[i], uy[j + 1]}};
                // Measured across the whole image rather than the piece, so that a shine runs over
                // the nine pieces without a break.
                Vec2 local[4];
                for (int k = 0; k < 4; ++k)
                    local[k] = Vec2((pos[k].x - r.x) / std::max(r.width, 1e-3f),
                                    (pos[k].y - r.y) / std::max(r.height, 1e-3f));
                Quad(pos, uv, local, color, color2, params, extra, c.transform, c.rect);
            }
    }

    void Text(const UiDrawList::Command& c) {
        const auto& st = c.textStyle;
        // Written as a negation so that a NaN size is refused too; the size is a divisor further
        // down.
        if (c.text.empty() || !(st.size > 0)) return;
        Font& font = Font::Get(st.face);
        Font::Layout layout;
        float maxWidth = st.wrap ? std::max(1.0f, c.rect.width) : 0.0f;
        font.LayoutText(c.text, st.size, st.align, maxWidth, layout, true);
        const UiRect& r = c.rect;
        float boxW = maxWidth > 0 ? maxWidth : layout.size.x;
        Vec2 origin(0.0f); // top-left of the layout box
        // When wrapping in a rectangle at least 1 wide, the box is as wide as the rectangle and
        // the three cases agree on r.x; the alignment given to LayoutText then places the lines.
        switch (st.align) {
        case Font::Align::Left:
            origin.x = r.x;
            break;
        case Font::Align::Center:
            origin.x = r.x + (r.width - boxW) * 0.5f;
            break;
        case Font::Align::Right:
            origin.x = r.x + r.width - boxW;
            break;
        }
        switch (st.verticalAlign) {
        case UiDrawList::VerticalAlign::Top:
            origin.y = r.y + r.height;
            break;
        case UiDrawList::VerticalAlign::Middle:
            // A text 40 high in a rectangle 100 high starts at r.y + 70 and ends at r.y + 30,
            // leaving 30 on both sides.
            origin.y = r.y + (r.height + layout.size.y) * 0.5f;
            break;
        case UiDrawList::VerticalAlign::Bottom:
            origin.y = r.y + layout.size.y;
            break;
        }
        // Distance-field units per screen pixel at this size.
        float perPixel = Font::SdfPerPixel / 255.0f * Font::BakeSize / st.size;
        // The pixel width becomes field units: at twice BakeSize a pixel spans half as many units,
        // so the same outline needs half the value.
        float outline = std::clamp(st.outlineWidth * perPixel, 0.0f, 0.45f);
        auto emit = [&](Vec2 offset, Color color, float outlineUnits, Color outlineColor) {
            for (const Font::Quad& q : layout.quads) {
                Vec2 p0 = origin + offset + q.p0, p1 = origin + offset + q.p1;
                Vec2 pos[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
                Vec2 uv[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
                Vec2 local[4] = {};
                Quad(pos, uv, local, PackColor(color), PackColor(outlineColor), Vec4(2, outlineUnits, 0, 0),
                     Vec4(0.0f), c.transform, r);
            }
        };
        // The shadow reuses the layout and the outline width, in its own colour throughout, so it
        // has the shape of the outlined text. It goes first to lie underneath.
        if (st.shadowColor.a > 0) emit(st.shadowOffset, st.shadowColor, outline, st.shadowColor);
        emit(Vec2(0.0f), st.color, outline, st.outlineColor);
    }
};

// Rectangles that don't overlap give a size of 0, not a negative one: spans 0..10 and 20..30 give
// x = 20 and width 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return UiRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

} // namespace

void BuildUiGeometry(const UiDrawList& list, UiGeometry& out) {
    out.Clear();
    // Sprites waiting for their pictures are painted first: a painting that makes the atlas
    // taller moves the v coordinates of the sprites already placed.
    if (auto white = Sprites::White()) white->Painted();
    for (const auto& c : list.Commands())
        if (c.kind == UiDrawList::Command::Kind::Image && c.sprite) c.sprite->Painted();
    Mesher m{out, {}};
    // This first batch has no clip and takes the commands before any push. Sprites must be painted
    // by now, since Quad copies their coordinates into vertices.
    m.StartBatch();
    for (const auto& c : list.Commands()) {
        switch (c.kind) {
        case UiDrawList::Command::Kind::PushClip:
            m.clips.push_back(m.clips.empty() ? c.rect : Intersect(m.clips.back(), c.rect));
            m.StartBatch();
            break;
        case UiDrawList::Command::Kind::PopClip:
            // An unmatched pop is ignored rather than trusted.
            if (!m.clips.empty()) {
                m.clips.pop_back();
                m.StartBatch();
            }
            break;
        case UiDrawList::Command::Kind::RoundedRect:
            m.Rect(c);
            break;
        case UiDrawList::Command::Kind::Image:
            m.Image(c);
            break;
        case UiDrawList::Command::Kind::Text:
            m.Text(c);
            break;
        }
    }
    // Empty batches (a clip pushed and popped with nothing inside) draw nothing.
    std::vector<UiBatch> kept;
    // Dropping them leaves the others valid, since a batch without indices takes up no range in
    // the index list.
    for (auto& b : out.batches)
        if (b.indexCount > 0) kept.push_back(b);
    out.batches = std::move(kept);
}

} // namespace Engine
