/*
 * Turns text into positioned quads that sample one shared atlas of distance-field glyphs.
 * LayoutText decodes the string, breaks it into lines and asks FindGlyph for each codepoint; on
 * the first baking request FindGlyph runs BakeIndex, reserves room with Place and copies the field
 * in with Write. Faces are created and loaded on demand by Font::Get and live in FontStatics
 * beside the search list. Cached glyphs remember atlas positions, so the atlas may only be cleared
 * together with the faces that hold them.
 */
#include "platform/render/Font.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Statics.h"

#include <stb/stb_truetype.h>

#include <array>
#include <cstring>
#include <unordered_map>

namespace Engine {

// ---------------------------------------------------------------- atlas

GlyphAtlas& GlyphAtlas::Instance() {
    static GlyphAtlas atlas;
    return atlas;
}

// Packs images on shelves, left to right and then downwards. With the shelf at x 2000, a 60 wide
// image would end at 2060, past 2048, so a new shelf opens one gap row below the tallest image of
// the old one. A refused image reserves nothing, and a lower one may still fit afterwards.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > Size || h > Size) return false;
    if (_pixels.empty()) _pixels.assign(static_cast<size_t>(Size) * Size, 0);
    const int gap = 1;
    if (_shelfX + w > Size) {
        _shelfY += _shelfH + gap;
        _shelfX = 0;
        _shelfH = 0;
    }
    if (_shelfY + h > Size) return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + gap;
    _shelfH = std::max(_shelfH, h);
    return true;
}

void GlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* src) {
    if (_pixels.empty()) _pixels.assign(static_cast<size_t>(Size) * Size, 0);
    for (int row = 0; row < h; ++row) {
        if (y + row < 0 || y + row >= Size) continue;
        int cw = std::min(w, Size - x);
        // x is the same for all rows, so once nothing fits to the right no later row can either.
        // The source stride stays w even when the copied part is narrower.
        if (cw <= 0) break;
        std::memcpy(&_pixels[static_cast<size_t>(y + row) * Size + x], src + static_cast<size_t>(row) * w,
                    cw);
    }
    // With the gap row below: a renderer that sends only rows in use has it sampled as written.
    _dirty.Add(std::max(0, y), std::min(Size - 1, y + h));
    ++_version;
}

// Drops the storage; the next Place or Write allocates it again, zeroed. The version still counts
// up, so a clear is seen as a change like any other.
void GlyphAtlas::Clear() {
    _pixels.clear();
    _shelfX = _shelfY = _shelfH = 0;
    _dirty = DirtyRows::All(Size);
    ++_version;
}

// ---------------------------------------------------------------- font state

struct Font::Glyph {
    int index = 0;
    // True only when the image has a place in the atlas; w, h, the offsets and ax, ay mean nothing
    // before that.
    bool baked = false;
    // Set at the first baking attempt whatever its outcome, so blank glyphs and glyphs refused by
    // a full atlas are not rasterised again on every layout.
    bool tried = false;
    float advance = 0; // bake pixels
    int w = 0, h = 0;
    float xoff = 0, yoff = 0; // bake pixels, y down from the baseline
    int ax = 0, ay = 0;       // atlas position
};

struct Font::Impl {
    // Holds a pointer into the font file's bytes, which Font::_data must therefore keep alive and
    // unchanged.
    stbtt_fontinfo info{};
    // Font units to bake pixels.
    float bakeScale = 1;
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

struct FontStatics {
    std::vector<std::string> searchPaths = Font::DefaultSearchPaths();
    std::array<std::unique_ptr<Font>, 3> fonts;
    bool atlasFullReported = false;

    static FontStatics& Get() {
        static FontStatics s;
        return s;
    }
    // While the list equals the defaults, loaded faces and their baked glyphs are kept as they
    // are.
    static void Reset() {
        auto& s = Get();
        // Only tests that moved the search list pay for reloading.
        if (s.searchPaths != Font::DefaultSearchPaths()) {
            s.searchPaths = Font::DefaultSearchPaths();
            for (auto& f : s.fonts)
                f.reset();
            GlyphAtlas::Instance().Clear();
            s.atlasFullReported = false;
        }
    }
};

TR_STATIC_RESET([] { FontStatics::Reset(); });

std::vector<std::string> Font::DefaultSearchPaths() {
    return {"/usr/share/fonts/truetype/comfortaa",
            "/usr/share/fonts/truetype/font-awesome",
            "/usr/share/fonts/truetype",
            "/usr/share/fonts/TTF",
            "/usr/share/fonts",
            "/fonts"};
}

// Every face is destroyed, even if the new list equals the old, so a Font reference obtained from
// Get earlier must not be used afterwards. The next Get loads from the new folders.
void Font::SetSearchPaths(std::vector<std::string> folders) {
    auto& s = FontStatics::Get();
    s.searchPaths = std::move(folders);
    for (auto& f : s.fonts)
        f.reset();
    GlyphAtlas::Instance().Clear();
    s.atlasFullReported = false;
}

const std::vector<std::string>& Font::SearchPaths() {
    return FontStatics::Get().searchPaths;
}

const char* Font::FileName(Face face) {
    switch (face) {
    case Face::Regular:
        return "Comfortaa-Regular.ttf";
    case Face::Bold:
        return "Comfortaa-Bold.ttf";
    case Face::Icons:
        return "fontawesome-webfont.ttf";
    }
    return "";
}

// A face that fails to load is stored all the same, so the search and its error message are not
// repeated until the faces are dropped. Values outside the enum are clamped to the nearest face.
Font& Font::Get(Face face) {
    auto& s = FontStatics::Get();
    int i = std::clamp(static_cast<int>(face), 0, 2);
    if (!s.fonts[i]) {
        // The constructor is private, so std::make_unique could not call it.
        s.fonts[i].reset(new Font(static_cast<Face>(i)));
        s.fonts[i]->Load();
    }
    return *s.fonts[i];
}

Font::Font(Face face) : _face(face), _impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Font::~Font() = default;

// The first folder with a readable file decides. If that file is no usable font the search ends
// there, without trying the later folders.
void Font::Load() {
    const char* file = FileName(_face);
    for (const std::string& folder : SearchPaths()) {
        std::string path = folder + "/" + file;
        std::optional<std::string> bytes = Resources::ReadFile(path);
        if (!bytes) continue;
        auto data = std::make_shared<std::vector<uint8_t>>(bytes->begin(), bytes->end());
        if (data->empty() || stbtt_GetFontOffsetForIndex(data->data(), 0) < 0 ||
            !stbtt_InitFont(&_impl->info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
            Log::Error(path + ": not a usable TrueType font; text in this face is not drawn");
            return;
        }
        // Moving the shared_ptr leaves the buffer where it is, so the pointer kept in info stays
        // valid. From here on IsLoaded is true.
        _data = std::move(data);
        _path = path;
        // stb divides the height by ascent minus descent: for 800 and -200 units the scale is 48 /
        // 1000 = 0.048.
        _impl->bakeScale = stbtt_ScaleForPixelHeight(&_impl->info, BakeSize);
        stbtt_GetFontVMetrics(&_impl->info, &_impl->ascent, &_impl->descent, &_impl->lineGap);
        return;
    }
    std::string list;
    for (auto& f : SearchPaths())
        list += (list.empty() ? "" : ", ") + f;
    Log::Error(std::string("font file ") + file + " not found in [" + list +
               "]; text in this face is not drawn");
}

// ---------------------------------------------------------------- metrics

float Font::Ascent(float size) const {
    if (!IsLoaded()) return size * 0.8f;
    // With ascent 800 and scale 0.048, size 24 gives 800 * 0.048 * 24 / 48 = 19.2.
    return _impl->ascent * _impl->bakeScale * size / BakeSize;
}

float Font::Descent(float size) const {
    if (!IsLoaded()) return size * 0.2f;
    // The font stores descent as a negative number below the baseline, hence the sign change: -200
    // units at size 24 give 4.8, which with the ascent of 19.2 adds up to 24.
    return -_impl->descent * _impl->bakeScale * size / BakeSize;
}

float Font::LineHeight(float size) const {
    if (!IsLoaded()) return size * 1.2f;
    return (_impl->ascent - _impl->descent + _impl->lineGap) * _impl->bakeScale * size / BakeSize;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    // Index 0 is the font's missing-glyph shape, so it counts as absent.
    return IsLoaded() && stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

// Finds or creates the cache entry for a codepoint and reports in `owner` the face it came from,
// whose metrics the caller must use. If neither face has the codepoint, a loaded face supplies its
// own missing-glyph shape; an unloaded one returns nullptr and leaves `owner` untouched.
const Font::Glyph* Font::FindGlyph(uint32_t cp, bool bake, const Font** owner) const {
    const Font* font = this;
    if (!HasGlyph(cp)) {
        // Text faces borrow icons and icons borrow text.
        const Font& other = _face == Face::Icons ? Get(Face::Regular) : Get(Face::Icons);
        if (other.HasGlyph(cp))
            font = &other;
        else if (!IsLoaded())
            return nullptr;
    }
    *owner = font;
    Impl& impl = *font->_impl;
    // Map elements do not move on a rehash, so returned pointers survive later insertions. An
    // entry made while measuring holds only index and advance; a later call with `bake` completes
    // it.
    auto [it, inserted] = impl.glyphs.try_emplace(cp);
    Glyph& g = it->second;
    if (inserted) {
        g.index = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(cp));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl.info, g.index, &adv, &lsb);
        g.advance = adv * impl.bakeScale;
    }
    if (bake && !g.tried) {
        g.tried = true;
        GlyphImage image = BakeIndex(impl, g.index, false);
        const DistanceField& field = image.field;
        if (!field.values.empty()) {
            int x = 0, y = 0;
            auto& atlas = GlyphAtlas::Instance();
            if (atlas.Place(field.width, field.height, x, y)) {
                atlas.Write(x, y, field.width, field.height, field.values.data());
                g.baked = true;
                g.w = field.width;
                g.h = field.height;
                g.xoff = static_cast<float>(image.xoff);
                g.yoff = static_cast<float>(image.yoff);
                g.ax = x;
                g.ay = y;
            } else if (!FontStatics::Get().atlasFullReported) {
                FontStatics::Get().atlasFullReported = true;
                Log::Error("glyph atlas is full; further new characters are not drawn");
            }
        }
    }
    return &g;
}

// Looks in this face only, without borrowing from another, and leaves the atlas and the glyph
// cache alone.
Font::GlyphImage Font::BakeGlyphImage(uint32_t codepoint, bool exact) const {
    if (!IsLoaded()) return {};
    int index = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
    return index ? BakeIndex(*_impl, index, exact) : GlyphImage{};
}

Font::GlyphImage Font::BakeIndex(const Impl& impl, int index, bool exact) {
    GlyphImage out;
    const float scale = impl.bakeScale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl.info, index, scale, scale, &x0, &y0, &x1, &y1);
    if (x0 == x1 || y0 == y1) return out;
    // The padding moves the corner outwards: a box starting at x 2 gives an offset of -4.
    out.xoff = x0 - SdfPadding;
    out.yoff = y0 - SdfPadding;
    if (exact) {
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&impl.info, scale, index, SdfPadding, static_cast<unsigned char>(SdfOnEdge),
                              SdfPerPixel, &w, &h, &xoff, &yoff);
        if (sdf && w > 0 && h > 0) {
            out.field.width = w;
            out.field.height = h;
            out.field.values.assign(sdf, sdf + static_cast<size_t>(w) * h);
        }
        // stb allocated this buffer; the values were copied above, so it can go.
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        return out;
    }
    // The glyph rasterised BakeOversample times finer into a canvas that matches the field's
    // box pixel for pixel: the fine box lies inside the coarse box scaled up.
    const int f = BakeOversample;
    // Both sides are multiples of f, as FromCoverage requires. A box 20 wide gives (20 + 12) * 2 =
    // 64 fine pixels and a field 32 wide.
    int w = (x1 - x0 + 2 * SdfPadding) * f, h = (y1 - y0 + 2 * SdfPadding) * f;
    int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
    stbtt_GetGlyphBitmapBox(&impl.info, index, scale * f, scale * f, &fx0, &fy0, &fx1, &fy1);
    // Where the fine box starts in the canvas. For an outline starting at x 2.5, x0 is 2, xoff is
    // -4 and fx0 is 5, so left is 5 + 8 = 13: 12 fine pixels of padding and one for the half
    // pixel.
    int left = fx0 - out.xoff * f, top = fy0 - out.yoff * f;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0);
    // stb writes straight into the canvas with stride w, so a box that would not fit is not drawn
    // and the coverage stays zero.
    if (left >= 0 && top >= 0 && left + (fx1 - fx0) <= w && top + (fy1 - fy0) <= h)
        stbtt_MakeGlyphBitmap(&impl.info, &coverage[static_cast<size_t>(top) * w + left], fx1 - fx0,
                              fy1 - fy0, w, scale * f, scale * f, index);
    out.field = DistanceField::FromCoverage(coverage.data(), w, h, f, SdfOnEdge, SdfPerPixel);
    return out;
}

float Font::Advance(const Glyph& g, float size) const {
    return g.advance * size / BakeSize;
}

// A broken sequence yields one U+FFFD and skips a single byte, so decoding picks up again at the
// next byte: E2 82 at the end of the string gives two U+FFFD, while E2 82 AC gives U+20AC.
std::vector<uint32_t> Font::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // Each codepoint uses at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        uint32_t cp = 0xFFFD;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A four-byte sequence can encode values past the Unicode limit; it is consumed whole and
        // read as one U+FFFD.
        out.push_back(cp > 0x10FFFF ? 0xFFFD : cp);
        i += 1 + extra;
    }
    return out;
}

float Font::Measure(std::string_view text, float size) const {
    Layout layout;
    LayoutText(text, size, Align::Left, 0, layout, false);
    return layout.size.x;
}

// Works in three passes: break into lines, sum each line's width, then place quads. The last pass
// runs only with `bake`. `out` is cleared first, so a caller may reuse one Layout.
void Font::LayoutText(std::string_view text, float size, Align align, float maxWidth, Layout& out,
                      bool bake) const {
    out.quads.clear();
    out.lineWidths.clear();
    out.size = Vec2(0.0f);
    out.lineHeight = LineHeight(size);
    out.ascent = Ascent(size);
    // Written as a negation so that NaN is refused too. The result then has no lines and zero
    // size.
    if (!(size > 0) || !std::isfinite(size)) return;
    std::vector<uint32_t> cps = DecodeUtf8(text);

    // Advance plus kerning towards `next`, where 0 means no neighbour. Kerning applies only within
    // one font, so a text glyph followed by a borrowed icon gets none.
    auto advanceOf = [&](uint32_t cp, uint32_t next) {
        if (cp == '\t') cp = ' ';
        const Font* owner = this;
        const Glyph* g = FindGlyph(cp, false, &owner);
        if (!g) return size * 0.5f; // no font: a rough width keeps layouts sensible
        float a = owner->Advance(*g, size);
        if (next && owner->IsLoaded() && (next == ' ' || owner->HasGlyph(next)))
            a += stbtt_GetCodepointKernAdvance(&owner->_impl->info, static_cast<int>(cp),
                                               static_cast<int>(next)) *
                 owner->_impl->bakeScale * size / BakeSize;
        return a;
    };

    // Break into lines: hard breaks at '\n', soft ones at the last space before maxWidth.
    std::vector<std::pair<size_t, size_t>> lines; // [begin, end) into cps
    size_t begin = 0;
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    // Runs one step past the end to close the last line. Empty text therefore gives one empty
    // line, and a final '\n' adds another.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            lines.push_back({begin, i});
            begin = i + 1;
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float a = advanceOf(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
        // A word wider than maxWidth with no space before it is not split; it runs over the edge
        // until the next space or '\n'.
        if (maxWidth > 0 && width + a > maxWidth && i > begin) {
            // The space that overflows becomes the break itself and belongs to neither line.
            if (cps[i] == ' ') {
                lines.push_back({begin, i});
                begin = i + 1;
                width = 0;
                lastSpace = SIZE_MAX;
                continue;
            }
            // Cuts at the last space and measures the carried-over part again, current glyph
            // included. With glyphs 10 wide and maxWidth 40, the second b of "aa bb" reaches 50:
            // the line becomes "aa", begin moves to 3 and width restarts at 20.
            if (lastSpace != SIZE_MAX && lastSpace > begin) {
                lines.push_back({begin, lastSpace});
                begin = lastSpace + 1;
                lastSpace = SIZE_MAX;
                width = 0;
                for (size_t k = begin; k <= i; ++k)
                    width += advanceOf(cps[k], k + 1 < cps.size() ? cps[k + 1] : 0);
                continue;
            }
        }
        if (cps[i] == ' ') lastSpace = i;
        width += a;
    }
    for (auto [b, e] : lines) {
        // Summed afresh, because kerning must stop at the line's end instead of looking at the
        // next line's first glyph.
        float w = 0;
        for (size_t i = b; i < e; ++i)
            w += advanceOf(cps[i], i + 1 < e ? cps[i + 1] : 0);
        // Trailing spaces do not count for alignment.
        for (size_t i = e; i > b && cps[i - 1] == ' '; --i)
            w -= advanceOf(' ', 0);
        out.lineWidths.push_back(std::max(0.0f, w));
        out.size.x = std::max(out.size.x, std::max(0.0f, w));
    }
    out.size.y = out.lineHeight * static_cast<float>(lines.size());
    if (!bake) return;

    // Without a wrap width, lines align against the widest one.
    float boxWidth = maxWidth > 0 ? maxWidth : out.size.x;
    const float k = size / BakeSize;
    const float inv = 1.0f / GlyphAtlas::Size;
    for (size_t li = 0; li < lines.size(); ++li) {
        auto [b, e] = lines[li];
        float pen = 0;
        if (align == Align::Center) pen = (boxWidth - out.lineWidths[li]) * 0.5f;
        if (align == Align::Right) pen = boxWidth - out.lineWidths[li];
        float baseline = -out.ascent - out.lineHeight * static_cast<float>(li);
        for (size_t i = b; i < e; ++i) {
            uint32_t cp = cps[i] == '\t' ? ' ' : cps[i];
            const Font* owner = this;
            const Glyph* g = FindGlyph(cp, true, &owner);
            if (g && g->baked) {
                Quad q;
                // yoff counts downwards from the baseline and layout y goes up, hence the minus:
                // baseline -20, yoff -40 and k 0.5 put the top at 0.
                float top = baseline - g->yoff * k;
                q.p0 = Vec2(pen + g->xoff * k, top - g->h * k);
                q.p1 = Vec2(pen + (g->xoff + g->w) * k, top);
                // p0 is the bottom corner and atlas rows run downwards, so it takes the larger v.
                q.uv0 = Vec2(g->ax * inv, (g->ay + g->h) * inv);
                q.uv1 = Vec2((g->ax + g->w) * inv, g->ay * inv);
                out.quads.push_back(q);
            }
            // The pen moves on even when nothing was drawn, as for spaces or glyphs the full atlas
            // refused.
            pen += advanceOf(cp, i + 1 < e ? cps[i + 1] : 0);
        }
    }
}

} // namespace Engine
