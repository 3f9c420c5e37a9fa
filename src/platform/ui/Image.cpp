/*
 * Turns an image's settings into calls on the UI draw list. Draw has two routes: a rounded
 * rectangle when there is a corner radius but no sprite and no fill, or else an image call with
 * fill, aspect and material options, preceded by a shadow copy when wanted. The sprite setters
 * store name and asset together and mark the layout dirty when the sprite changes, since
 * PreferredSize reads its pixel size.
 */
#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Image, "Image")

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("material", &Image::material)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("shadow", &Image::shadow)
        .Field("shadowOffset", &Image::shadowOffset)
        .Field("shadowBlur", &Image::shadowBlur)
        .Field("shadowColor", &Image::shadowColor);
}

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s != sprite.asset) MarkLayoutDirty(); // a sprite's size is the image's preferred size
    sprite.path = s ? s->name : std::string();
    sprite.asset = std::move(s);
}

bool Image::SetSprite(std::string_view name) {
    auto s = Resources::Load<Sprite>(name);
    if (!s) return false;
    if (s != sprite.asset) MarkLayoutDirty();
    sprite.path = std::string(name);
    sprite.asset = std::move(s);
    return true;
}

void Image::SetFillAmount(float v) {
    // Clamping can't be relied on to remove NaN, so non-finite amounts become 0 first: 1.7 gives
    // 1, infinity gives 0.
    fillAmount = std::isfinite(v) ? Clamp01(v) : 0.0f;
}

void Image::SetMaterial(std::shared_ptr<Material> m) {
    material.path = m ? m->name : std::string();
    material.asset = std::move(m);
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (!rect || !sprite.asset) return;
    Vec2 size = sprite.asset->PixelSize();
    // With both anchors at one point the size delta is the whole size; stretched anchors would add
    // the parent's span to it.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta(size);
}

float Image::PreferredSize(int axis) const {
    return sprite.asset ? sprite.asset->PixelSize()[axis] : 0.0f;
}

namespace {

// The same number means a different side per method: 1 is Right for Horizontal and Radial360 but
// Top for Vertical. Unlisted numbers fall back to Left for Horizontal and to Bottom for the
// others.
UiDrawList::FillOrigin MapOrigin(Image::FillMethod method, int origin) {
    using O = UiDrawList::FillOrigin;
    switch (method) {
    case Image::FillMethod::Horizontal:
        return origin == 1 ? O::Right : O::Left;
    case Image::FillMethod::Vertical:
        return origin == 1 ? O::Top : O::Bottom;
    case Image::FillMethod::Radial360:
        switch (origin) {
        case 1:
            return O::Right;
        case 2:
            return O::Top;
        case 3:
            return O::Left;
        default:
            return O::Bottom;
        }
    }
    return O::Bottom;
}

UiDrawList::FillMethod MapMethod(Image::FillMethod method) {
    switch (method) {
    case Image::FillMethod::Horizontal:
        return UiDrawList::FillMethod::Horizontal;
    case Image::FillMethod::Vertical:
        return UiDrawList::FillMethod::Vertical;
    case Image::FillMethod::Radial360:
        return UiDrawList::FillMethod::Radial360;
    }
    return UiDrawList::FillMethod::None;
}

} // namespace

void Image::Draw(DrawContext& ctx) const {
    Color c = DrawColor(ctx.groupAlpha);
    UiDrawList::Transform turn{ctx.rotation, {0.5f, 0.5f}};
    const UiRect& r = ctx.screenRect;
    if (r.width <= 0 || r.height <= 0) return;
    bool filled = type == Type::Filled;
    // Written as a negated test so that NaN, which the public field could hold, draws nothing too.
    if (filled && !(fillAmount > 0)) return;

    UiDrawList::Shadow sh;
    sh.offset = shadowOffset * ctx.pixelScale;
    sh.blur = shadowBlur * ctx.pixelScale;
    sh.color = shadowColor;
    // The shadow fades with the group and the image's own alpha, but ignores the tint.
    sh.color.a *= ctx.groupAlpha * color.a;

    if (!sprite.asset && cornerRadius > 0 && !filled) {
        // A transparent panel may still have a visible shadow, so it is skipped only when neither
        // would show.
        if (c.a <= 0 && !(shadow && sh.color.a > 0)) return;
        // Corners can't exceed half the shorter side: radius 40 at scale 2 is 80, cut to 50 in a
        // 200 x 100 rectangle.
        float radius = std::min(cornerRadius * ctx.pixelScale, std::min(r.width, r.height) * 0.5f);
        ctx.list.RoundedRect(r, radius, c, shadow ? &sh : nullptr, turn);
        return;
    }
    if (c.a <= 0) return;
    UiDrawList::ImageOptions options;
    if (filled) {
        options.fill = MapMethod(fillMethod);
        options.fillAmount = Clamp01(fillAmount);
        options.origin = MapOrigin(fillMethod, fillOrigin);
        options.clockwise = fillClockwise;
    }
    options.preserveAspect = preserveAspect;
    options.material = material.asset;
    options.transform = turn;
    if (shadow && sh.color.a > 0) {
        // A sprite's shadow is the sprite itself, dark and offset.
        UiDrawList::ImageOptions shadowOptions = options;
        // The shadow goes without the material, so material effects stay on the sprite, and it is
        // submitted first to lie underneath.
        shadowOptions.material = nullptr;
        UiRect s = r;
        s.x += sh.offset.x;
        s.y += sh.offset.y;
        ctx.list.Image(s, sprite.asset, sh.color, shadowOptions);
    }
    ctx.list.Image(r, sprite.asset, c, options);
}

} // namespace Engine::UI
