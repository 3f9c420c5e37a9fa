// Font: text measuring and layout from TrueType files (stb_truetype), and the glyph atlas the
// renderer samples. Glyphs are baked on first use as signed-distance images into one shared
// atlas, so one bake serves every size, from small labels to the big money numbers.
//
// Faces: Regular and Bold (Comfortaa, for text) and Icons (Font Awesome). A codepoint that a
// text face lacks is taken from the icon face and the other way round, so "\uf0d6 120" mixes an
// icon and digits in one string. Font files are found through a search list of folders (the
// Debian font folders by default; the web build packs them under /fonts). A face whose file is
// missing logs one error and measures with a rough fallback, drawing nothing.
//
// Sizes are pixel heights: ascent minus descent spans `size` pixels.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/DirtyRows.h"
#include "platform/render/DistanceField.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The shared single-channel atlas of baked glyphs.
class GlyphAtlas {
public:
    static constexpr int Size = 2048;
    static GlyphAtlas& Instance();

    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    uint64_t Version() const { return _version; }
    // Rows changed since the last MarkUploaded (empty when low > high).
    int DirtyLow() const { return _dirty.low; }
    int DirtyHigh() const { return _dirty.high; }
    void MarkUploaded() { _dirty.Clear(Size); }
    // The rows from the top that hold glyphs, with the gap row below them; the rest were never
    // written.
    int UsedHeight() const { return std::min(Size, _shelfY + _shelfH + 1); }
    // Finds room for a w x h image; false when the atlas is full.
    bool Place(int w, int h, int& x, int& y);
    void Write(int x, int y, int w, int h, const uint8_t* src);
    void Clear();

private:
    std::vector<uint8_t> _pixels;
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
    DirtyRows _dirty{Size, -1};
    uint64_t _version = 1;
};

class Font {
public:
    enum class Face { Regular = 0, Bold = 1, Icons = 2 };
    enum class Align { Left, Center, Right };

    // SDF bake settings: glyphs are baked at BakeSize pixels with SdfPadding pixels of margin.
    static constexpr float BakeSize = 48.0f;
    static constexpr int SdfPadding = 6;
    // Atlas value at the glyph's edge, and per bake pixel of distance.
    static constexpr float SdfOnEdge = 128.0f;
    static constexpr float SdfPerPixel = 128.0f / SdfPadding;

    static Font& Get(Face face);
    // Folders searched for the font files, in order.
    static void SetSearchPaths(std::vector<std::string> folders);
    static const std::vector<std::string>& SearchPaths();
    static std::vector<std::string> DefaultSearchPaths();
    static const char* FileName(Face face);

    ~Font();
    bool IsLoaded() const { return _data != nullptr; }
    const std::string& FilePath() const { return _path; }
    Face GetFace() const { return _face; }

    float LineHeight(float size) const;
    float Ascent(float size) const;  // above the baseline, positive
    float Descent(float size) const; // below the baseline, positive
    // Width of the widest line of `text` (lines split at '\n').
    float Measure(std::string_view text, float size) const;
    bool HasGlyph(uint32_t codepoint) const;

    struct Quad {
        Vec2 p0, p1;   // bottom-left and top-right, pixels, y up
        Vec2 uv0, uv1; // atlas coordinates of p0 and p1
    };
    struct Layout {
        std::vector<Quad> quads;
        std::vector<float> lineWidths;
        Vec2 size{0.0f}; // widest line, lines x line height
        float lineHeight = 0;
        float ascent = 0;
    };
    // Lays the text out from the top-left corner (0, 0) downwards: the first baseline is at
    // y = -ascent. With maxWidth > 0 lines wrap at spaces. `bake` false lays out without
    // touching the atlas (measuring only; quads are then empty).
    void LayoutText(std::string_view text, float size, Align align, float maxWidth, Layout& out,
                    bool bake = true) const;

    // The distance field the atlas keeps for a codepoint of this face, with the offset of its
    // top-left corner from the pen position (bake pixels, y down); an empty field for blank or
    // missing glyphs. `exact` measures every pixel against the outline's curves: the slow
    // reference of the oversampled bake.
    struct GlyphImage {
        DistanceField field;
        int xoff = 0, yoff = 0;
    };
    GlyphImage BakeGlyphImage(uint32_t codepoint, bool exact = false) const;
    // Fine pixels per bake pixel of the rasterised glyph the distance field is made from.
    static constexpr int BakeOversample = 2;

    // UTF-8 to codepoints; malformed bytes read as U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view text);

    struct Impl;

private:
    explicit Font(Face face);
    void Load();
    struct Glyph;
    const Glyph* FindGlyph(uint32_t codepoint, bool bake, const Font** owner) const;
    float Advance(const Glyph& g, float size) const;
    static GlyphImage BakeIndex(const Impl& impl, int index, bool exact);

    Face _face;
    std::string _path;
    std::unique_ptr<Impl> _impl;
    std::shared_ptr<std::vector<uint8_t>> _data;
    friend struct FontStatics;
};

} // namespace Engine
