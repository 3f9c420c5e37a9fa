/*
 * Measures a string and hands it to the draw list with a style built from the label's fields. The
 * drawn size comes from UsedFontSize, which either cleans up fontSize or searches for the largest
 * size that fits the rectangle and caches the answer. Preferred sizes start from fontSize instead,
 * whether or not best fit is on. Drawing works in screen pixels, so canvas-unit sizes are
 * multiplied by the context's pixel scale on the way out.
 */
#include "platform/ui/Text.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Statics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Text, "Text")

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::_text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bestFit", &Text::bestFit)
        .Field("minSize", &Text::minSize)
        .Field("maxSize", &Text::maxSize)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadowOffset", &Text::shadowOffset)
        .Field("shadowColor", &Text::shadowColor);
}

void Text::SetText(std::string value) {
    // Setting the same text again must not dirty the layout, so callers can set it each frame
    // cheaply.
    if (value == _text) return;
    _text = std::move(value);
    MarkLayoutDirty();
}

namespace {
std::set<std::string, std::less<>>& ReportedFonts() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}
// After this reset an unknown font name is logged once more.
TR_STATIC_RESET([] { ReportedFonts().clear(); });

// Turns NaN, infinite, zero and negative sizes into 0, which Draw skips, and caps the rest at
// 2000.
float SaneSize(float size) {
    return std::isfinite(size) && size > 0 ? std::min(size, 2000.0f) : 0.0f;
}
} // namespace

Font::Face Text::FaceOf(std::string_view name) {
    if (name == "Comfortaa-Bold" || name == "Bold" || name.empty()) return Font::Face::Bold;
    if (name == "Comfortaa-Regular" || name == "Comfortaa" || name == "Regular") return Font::Face::Regular;
    if (name == "FontAwesome" || name == "Icons") return Font::Face::Icons;
    // insert().second is true only for a name not yet in the set, so a label drawn each frame logs
    // once.
    if (ReportedFonts().insert(std::string(name)).second)
        Log::Error("text font \"" + std::string(name) + "\": no such font; using Comfortaa-Bold");
    return Font::Face::Bold;
}

Font::Face Text::Face() const {
    return FaceOf(font);
}

namespace {
Vec2 Measure(const Font& f, std::string_view text, float size, bool wrap, float width) {
    Font::Layout layout;
    // A wrap width of 0 means no wrapping here, so a wrapping label in an empty rectangle gets at
    // least 1 to avoid turning wrapping off.
    f.LayoutText(text, size, Font::Align::Left, wrap ? std::max(width, 1.0f) : 0.0f, layout, false);
    return layout.size;
}
} // namespace

float Text::UsedFontSize() const {
    float size = SaneSize(fontSize);
    if (!bestFit || _text.empty()) return size;
    RectTransform* rect = GetRectTransform();
    if (!rect) return size;
    Vec2 box = rect->Size();
    // Taking the smaller of the two keeps lo <= hi even if minSize exceeds maxSize.
    float lo = std::min(SaneSize(minSize), SaneSize(maxSize)), hi = SaneSize(maxSize);
    if (hi <= 0) return size;
    Font::Face face = Face();
    // Everything BestFit depends on must be compared here, or a stale size would be drawn. The
    // initial cache cannot match: its text is empty, and empty text has already returned.
    if (_fit.text == _text && _fit.box == box && _fit.minSize == lo && _fit.maxSize == hi &&
        _fit.wrap == wrap && _fit.face == face)
        return _fit.size;
    _fit = FitCache{_text, box, lo, hi, 0, wrap, face};
    _fit.size = BestFit(Font::Get(face), box, lo, hi);
    return _fit.size;
}

float Text::BestFit(const Font& f, Vec2 box, float lo, float hi) const {
    auto fits = [&](float s) {
        Vec2 need = Measure(f, _text, s, wrap, box.x);
        return need.x <= box.x + 0.01f && need.y <= box.y + 0.01f;
    };
    // Tries the ends first, which leaves the loop with its invariant: lo fits and hi does not. If
    // even lo is too big it is used anyway and the text overflows.
    if (fits(hi)) return hi;
    if (!fits(lo)) return lo;
    // Sizes that fit form a range from lo up: bisect to a tenth of a unit.
    for (int i = 0; i < 14 && hi - lo > 0.1f; ++i) {
        // For 10 to 120 the gap of 110 halves to about 0.054 after 11 rounds. The conditional
        // below picks which bound moves to mid.
        float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    // Rounds down, since rounding up could pass the largest size found to fit: 23.47 becomes 23.4.
    return std::floor(lo * 10.0f) / 10.0f;
}

float Text::PreferredWidth() const {
    return Font::Get(Face()).Measure(_text, SaneSize(fontSize));
}

float Text::PreferredHeight() const {
    RectTransform* rect = GetRectTransform();
    float width = rect ? rect->Width() : 0.0f;
    // Only the height depends on the rectangle, through its width when wrapping.
    return Measure(Font::Get(Face()), _text, SaneSize(fontSize), wrap, width).y;
}

void Text::Draw(DrawContext& ctx) const {
    if (_text.empty()) return;
    Color c = DrawColor(ctx.groupAlpha);
    if (c.a <= 0) return;
    UiDrawList::TextStyle style;
    style.face = Face();
    style.size = UsedFontSize() * ctx.pixelScale;
    // Written as a negated test so that a NaN size is skipped too.
    if (!(style.size > 0.5f)) return;
    style.color = c;
    Vec2 a = AnchorFraction(alignment);
    style.align = a.x < 0.25f ? Font::Align::Left : a.x > 0.75f ? Font::Align::Right : Font::Align::Center;
    style.verticalAlign = a.y > 0.75f   ? UiDrawList::VerticalAlign::Top
                          : a.y < 0.25f ? UiDrawList::VerticalAlign::Bottom
                                        : UiDrawList::VerticalAlign::Middle;
    style.wrap = wrap;
    style.outlineColor = outlineColor;
    style.outlineColor.a *= ctx.groupAlpha * _tint.a;
    style.outlineWidth = std::max(0.0f, outlineWidth * ctx.pixelScale);
    style.shadowOffset = shadowOffset * ctx.pixelScale;
    style.shadowColor = shadowColor;
    style.shadowColor.a *= ctx.groupAlpha * color.a;
    style.transform = UiDrawList::Transform{ctx.rotation, {0.5f, 0.5f}};
    ctx.list.Text(ctx.screenRect, _text, style);
}

} // namespace Engine::UI
