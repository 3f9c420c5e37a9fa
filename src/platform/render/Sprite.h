// Sprite: a picture in the shared sprite atlas, made in code: the rounded panel, circle, ring,
// coin, gem, star, heart, arrow, check, cross and similar simple shapes (Sprites::Get("Coin")).
// Sprites::Add puts any image made by other code (flags, avatars) into the atlas. A sprite with
// a border is drawn nine-sliced: its corners keep their size when it stretches. Named sprites
// are painted when first drawn or measured, not when first named, so a screen that names many
// pictures and shows few pays only for those it shows.
//
// Resources::Load<Sprite>("Sprites/Coin") finds the built-in sprite named by the last part of the
// path, so content can name sprites by path.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/DirtyRows.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

#include <functional>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class SpriteAtlas;

class Sprite {
public:
    std::string name;
    // Atlas coordinates of the bottom-left and top-right corners, and the size in pixels; reading
    // them paints a sprite that waits for its picture.
    Vec2 Uv0() const { return Painted()._uv0; }
    Vec2 Uv1() const { return Painted()._uv1; }
    // Known before painting when the maker said it, so measuring need not paint.
    Vec2 PixelSize() const { return _pixelSize.x > 0 ? _pixelSize : Painted()._pixelSize; }
    Vec4 Border() const { return _border; } // left, bottom, right, top in pixels (nine-slice)
    bool IsPainted() const { return !_paint; }
    const Sprite& Painted() const {
        if (_paint) Paint();
        return *this;
    }

    static std::shared_ptr<Sprite> LoadAsset(std::string_view path);
    // Sprites are painted in code, not read from files: whether a name is known shows only when
    // it is painted (and an unknown one is reported then).
    static bool AssetExists(std::string_view) { return true; }

private:
    friend class SpriteAtlas;
    void Paint() const;
    mutable Vec2 _uv0{0.0f}, _uv1{1.0f}, _pixelSize{0.0f};
    Vec4 _border{0.0f};
    // Until painted: the painter and the atlas the picture goes in.
    mutable std::function<Image()> _paint;
    SpriteAtlas* _atlas = nullptr;
};

// The atlas is Size pixels wide and starts Size pixels tall; when a picture finds no room it
// doubles its height (moving no picture, so only the sprites' v coordinates change), up to
// MaxHeight, the texture height every OpenGL ES 3 device supports.
class SpriteAtlas {
public:
    static constexpr int Size = 1024;
    static constexpr int MaxHeight = 2048;
    static SpriteAtlas& Instance();

    const Image& GetImage() const { return _image; }
    int Height() const { return _image.IsEmpty() ? Size : _image.height; }
    uint64_t Version() const { return _version; }
    // Rows from the top that hold pictures; those below are blank.
    int UsedHeight() const { return _nextShelfY; }
    // Rows painted since the last MarkUploaded (empty when low > high), so a renderer sends only
    // those: sprites are painted a few at a time as screens first show them.
    int DirtyLow() const { return _dirty.low; }
    int DirtyHigh() const { return _dirty.high; }
    void MarkUploaded() { _dirty.Clear(MaxHeight); }
    // Places an image; nullptr (with one log line) when the atlas is full.
    std::shared_ptr<Sprite> Add(std::string name, const Image& image, Vec4 border = Vec4(0.0f));
    // A sprite whose picture is painted, and placed, when it is first drawn or measured.
    std::shared_ptr<Sprite> AddPending(std::string name, Vec4 border, std::function<Image()> paint,
                                       Vec2 size = Vec2(0.0f));
    std::shared_ptr<Sprite> Find(std::string_view name) const;
    void Clear();

private:
    Image _image;
    std::vector<std::shared_ptr<Sprite>> _sprites;
    // Sprites are packed in shelves (rows); each goes on the lowest-waste open shelf its height
    // fits, so small pictures do not use up the height of tall rows.
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    std::vector<Shelf> _shelves;
    int _nextShelfY = 0;
    bool Grow();
    // Puts the picture in the atlas and gives the sprite its place; false when it does not fit.
    bool Place(const Sprite& sprite, const Image& image);
    uint64_t _version = 1;
    DirtyRows _dirty = DirtyRows::All(MaxHeight);
    friend class Sprite;
};

namespace Sprites {
// A built-in sprite (made on first use) or one added earlier; nullptr for an unknown name.
std::shared_ptr<Sprite> Get(std::string_view name);
std::shared_ptr<Sprite> Add(std::string name, const Image& image, Vec4 border = Vec4(0.0f));
std::vector<std::string> BuiltInNames();
// The plain white sprite that untextured images use.
std::shared_ptr<Sprite> White();
// Sprites made by other modules on first use (the UI adds "Icon/<name>", "Panel"...): for a name
// it knows, a maker gives the border and the painter of the picture (run when the sprite is
// first drawn) and returns true. Tried after the built-ins.
struct Recipe {
    Vec4 border{0.0f};
    std::function<Image()> paint;
    Vec2 size{0.0f}; // the picture's size when known before painting
};
using Maker = std::function<bool(std::string_view name, Recipe& recipe)>;
void AddMaker(Maker maker);
} // namespace Sprites

// Drawing helpers for sprite images: shapes with smooth edges from signed distances.
namespace Paint {
// Signed distance of p to a rounded box centred at c with half size h and corner radius r.
float RoundedBoxDistance(Vec2 p, Vec2 c, Vec2 h, float r);
// Signed distance to a polygon (negative inside).
float PolygonDistance(Vec2 p, const std::vector<Vec2>& poly);
// Distance of p to the segment from a to b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);
// Stamps one glyph of a face centred at `centre`, `pixelHeight` tall (nothing when the face
// lacks it or its font file is missing).
void Glyph(Image& img, Font::Face face, uint32_t codepoint, float pixelHeight, Color color, Vec2 centre);
// Paints pixels by a signed-distance function (pixels), smoothing one pixel at the edge.
template <class F>
void Fill(Image& img, Color color, F&& distance) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float d = distance(Vec2(x + 0.5f, y + 0.5f));
            float a = Clamp01(0.5f - d);
            if (a > 0) img.Blend(x, y, color, a);
        }
}
// Fill for large pictures, with the same pixels: the distance is read once per block of 8 x 8
// first, and a block whose centre lies further from the edge than its pixels can differ (twice
// their reach from it, so a distance that changes by up to two pixels a pixel still paints the
// same) is wholly inside or outside; only the blocks on the edge are read pixel by pixel.
void FillByBlocks(Image& img, Color color, float (*distance)(const void* shape, Vec2 p), const void* shape);
template <class F>
void FillByBlocks(Image& img, Color color, F&& distance) {
    using Shape = std::remove_reference_t<F>;
    FillByBlocks(
        img, color, [](const void* shape, Vec2 p) { return (*static_cast<const Shape*>(shape))(p); },
        &distance);
}
} // namespace Paint

} // namespace Engine
