/*
 * Paints small pictures from signed-distance shapes and font glyphs and packs them into one shared
 * atlas image. A lookup goes through Sprites::Get, which returns a sprite already registered or
 * registers one that holds only its painter. The first read of its coordinates runs Sprite::Paint,
 * which runs the painter and hands the image to SpriteAtlas::Place for a shelf, a copy and texture
 * coordinates. Place may call Grow, which rescales the v coordinates of registered sprites, so
 * coordinates kept from before another sprite was painted can be stale.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace Engine {

// ---------------------------------------------------------------- atlas

SpriteAtlas& SpriteAtlas::Instance() {
    static SpriteAtlas atlas;
    return atlas;
}

// Placement comes before registration, so an image that does not fit leaves any sprite of that
// name registered as it was. The new sprite has no painter and counts as painted from the start.
std::shared_ptr<Sprite> SpriteAtlas::Add(std::string name, const Image& image, Vec4 border) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->_border = border;
    if (!Place(*s, image)) return nullptr;
    // A sprite of the same name is swapped for the new one, and the push below then runs only for
    // a new name. The old picture's space stays taken, because only Clear gives shelves back.
    for (auto& old : _sprites)
        if (old->name == s->name) old = s;
    if (!Find(s->name)) _sprites.push_back(s);
    return s;
}

// Takes no atlas space yet. A size whose x is 0 means unknown, and PixelSize then has to paint to
// find out. Duplicates are not checked and Find returns the first match, so look the name up
// first, as Sprites::Get does.
std::shared_ptr<Sprite> SpriteAtlas::AddPending(std::string name, Vec4 border, std::function<Image()> paint,
                                                Vec2 size) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->_border = border;
    s->_pixelSize = size;
    s->_paint = std::move(paint);
    s->_atlas = this;
    _sprites.push_back(s);
    return s;
}

void Sprite::Paint() const {
    // The painter is moved out before it runs, so a nested read of this sprite cannot start it
    // again, and a failed placement is not tried twice.
    std::function<Image()> paint = std::move(_paint);
    _paint = nullptr;
    // After Clear the atlas pointer is null, so the painter is not run at all and the white
    // fallback applies.
    if (_atlas && _atlas->Place(*this, paint())) return;
    // A picture that cannot be placed is drawn plain, as an image without a sprite is.
    std::shared_ptr<Sprite> white = Sprites::White();
    // White itself can end up here when it cannot be placed; the identity check then leaves it on
    // its default coordinates.
    if (white && white.get() != this) {
        _uv0 = white->Uv0();
        _uv1 = white->Uv1();
    }
}

// Fills in mutable fields through a const reference, because painting happens behind the const
// getters. On false the sprite is untouched and the caller chooses the fallback: Add returns
// nullptr, Paint borrows the white sprite.
bool SpriteAtlas::Place(const Sprite& sprite, const Image& image) {
    const std::string& name = sprite.name;
    if (image.IsEmpty() || image.width > Size || image.height > Size) {
        Log::Error("sprite \"" + name + "\": image of " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " does not fit the atlas");
        return false;
    }
    if (_image.IsEmpty()) _image = Image(Size, Size);
    const int gap = 2; // keeps filtering from bleeding between neighbours
    // The open shelf that fits with the least height left over, when it wastes at most a third
    // of its height; otherwise a new shelf below the others; and when the atlas has no room for
    // one, any shelf it fits.
    auto bestShelf = [&](bool anyWaste) {
        // For an image 64 tall, the strict pass accepts a shelf up to 96 tall (96 * 2 = 64 * 3)
        // and refuses one of 97. Among shelves with enough width left the lowest wins.
        Shelf* best = nullptr;
        for (Shelf& s : _shelves)
            if (s.height >= image.height && (anyWaste || s.height * 2 <= image.height * 3) &&
                s.x + image.width <= Size && (!best || s.height < best->height))
                best = &s;
        return best;
    };
    Shelf* shelf = bestShelf(false);
    // Grow's result is not needed: the next test checks the room again against whatever height the
    // atlas now has.
    if (!shelf && _nextShelfY + image.height > _image.height) Grow();
    if (!shelf && _nextShelfY + image.height <= _image.height) {
        // The pointer is taken after push_back, which may move the shelves in memory.
        _shelves.push_back(Shelf{_nextShelfY, image.height, 0});
        _nextShelfY += image.height + gap;
        shelf = &_shelves.back();
    }
    if (!shelf) shelf = bestShelf(true);
    if (!shelf) {
        Log::Error("sprite atlas is full; sprite \"" + name + "\" is not available");
        return false;
    }
    int x = shelf->x, y = shelf->y;
    shelf->x += image.width + gap;
    // Both images use four bytes a pixel but differ in row length, so the copy goes row by row.
    for (int row = 0; row < image.height; ++row)
        std::copy_n(&image.pixels[static_cast<size_t>(row) * image.width * 4], image.width * 4,
                    &_image.pixels[(static_cast<size_t>(y + row) * Size + x) * 4]);
    // Computed after any Grow, so v matches the current height. A 128-pixel square at the top left
    // of a 1024-tall atlas gets _uv0 = (0.5, 127.5) / 1024 and _uv1 = (127.5, 0.5) / 1024: rows
    // run down, so the bottom-left corner has the larger v.
    const float u = 1.0f / Size, v = 1.0f / static_cast<float>(_image.height);
    // Half a texel inwards so bilinear sampling stays inside the sprite.
    sprite._uv0 = Vec2((x + 0.5f) * u, (y + image.height - 0.5f) * v);
    sprite._uv1 = Vec2((x + image.width - 0.5f) * u, (y + 0.5f) * v);
    sprite._pixelSize = Vec2(image.width, image.height);
    _dirty.Add(y, y + image.height - 1);
    ++_version;
    return true;
}

bool SpriteAtlas::Grow() {
    if (_image.height >= MaxHeight) return false;
    Image taller(Size, std::min(MaxHeight, _image.height * 2));
    // The row length stays Size, so one flat copy leaves each picture at its old x and y.
    std::copy(_image.pixels.begin(), _image.pixels.end(), taller.pixels.begin());
    // From 1024 to 2048 rows the scale is 0.5: row 256 had v 0.25 and now has 0.125. Sprites still
    // waiting are scaled too, without effect, since Place sets their coordinates later.
    const float scale = static_cast<float>(_image.height) / static_cast<float>(taller.height);
    for (auto& s : _sprites) {
        s->_uv0.y *= scale;
        s->_uv1.y *= scale;
    }
    _image = std::move(taller);
    // The whole image has a new size, so the old rows must be sent again along with the new ones.
    _dirty = DirtyRows::All(_image.height);
    return true;
}

std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view name) const {
    for (auto& s : _sprites)
        if (s->name == name) return s;
    return nullptr;
}

void SpriteAtlas::Clear() {
    // Sprites still held elsewhere keep their painters but have no atlas to paint into.
    for (auto& s : _sprites)
        s->_atlas = nullptr;
    // Left empty here; Place allocates it again for the next picture.
    _image = Image();
    _sprites.clear();
    _shelves.clear();
    _nextShelfY = 0;
    _dirty = DirtyRows::All(MaxHeight);
    ++_version;
}

// ---------------------------------------------------------------- painting

namespace Paint {

float RoundedBoxDistance(Vec2 p, Vec2 c, Vec2 h, float r) {
    // Measures from the box shrunk by r, then takes r off again, which rounds the corners. For the
    // centre of RoundedPanel (h 31, r 28) q is -3 on both axes, so the result is 0 - 3 - 28 = -31,
    // the distance to the nearest side.
    Vec2 q = glm::abs(p - c) - h + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
    // Too few points enclose nothing; the huge distance makes the fills paint no pixel.
    if (v.size() < 3) return 1e9f;
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        // Keeps the smallest squared distance to an edge, so one square root at the end is enough.
        // The 1e-12 floor avoids dividing by zero when two neighbouring points coincide.
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * Clamp01(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-12f));
        d = std::min(d, glm::dot(b, b));
        // Each edge crossed by a horizontal ray from p flips the sign, so an odd number of
        // crossings means inside. One comparison includes its end and the other does not, so a
        // vertex level with p is not counted for both of its edges.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Never negative, so callers subtract half a stroke width to give the line a body with round ends.
// When a and b coincide it is the distance to that point.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float h = Clamp01(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f));
    return glm::length(pa - ba * h);
}

void FillByBlocks(Image& img, Color color, float (*distance)(const void* shape, Vec2 p), const void* shape) {
    constexpr int Block = 8;
    // Half the diagonal of an 8-pixel block is about 5.66; doubled, plus the half pixel of edge
    // smoothing, this is about 11.8.
    constexpr float Reach = 2.0f * Block * 0.70710678f + 0.5f;
    // Wholly covered by an opaque colour, a pixel takes that colour: what blending gives it.
    const bool opaque = color.a >= 1.0f;
    uint8_t solid[4];
    for (int i = 0; i < 4; ++i)
        solid[i] = static_cast<uint8_t>(std::lround(Clamp01(i < 3 ? color[i] : 1.0f) * 255.0f));
    for (int by = 0; by < img.height; by += Block)
        for (int bx = 0; bx < img.width; bx += Block) {
            // Blocks at the right and bottom borders may be cut short; their centre is taken from
            // the clipped box, so Reach still covers them.
            const int ex = std::min(bx + Block, img.width), ey = std::min(by + Block, img.height);
            const float centre = distance(shape, Vec2(0.5f * (bx + ex), 0.5f * (by + ey)));
            if (centre >= Reach) continue;
            const bool inside = centre <= -Reach;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    if (inside && opaque) {
                        std::memcpy(&img.pixels[(static_cast<size_t>(y) * img.width + x) * 4], solid, 4);
                        continue;
                    }
                    // A translucent colour still blends inside, but without reading the distance
                    // again.
                    float a = inside ? 1.0f : Clamp01(0.5f - distance(shape, Vec2(x + 0.5f, y + 0.5f)));
                    if (a > 0) img.Blend(x, y, color, a);
                }
        }
}

} // namespace Paint

// ---------------------------------------------------------------- built-ins

namespace {

constexpr int N = 128;
// The tutorial hand and the splash screen's coin are shown several times larger than icons.
constexpr int HandPixels = 192;
constexpr int LargeCoinPixels = 256;

std::vector<Vec2> Star(Vec2 c, int points, float outer, float inner) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -Pi / 2, which is straight up because image y runs down. Outer and inner
        // corners alternate: 5 points give 10 corners, 36 degrees apart.
        float a = -Pi / 2 + Pi * i / points;
        float r = i % 2 ? inner : outer;
        v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return v;
}

// A glyph's distance field from the atlas, drawn `pixelHeight` tall centred on `centre`.
void StampGlyph(Image& img, Font::Face face, uint32_t cp, float pixelHeight, Color color, Vec2 centre) {
    Font& font = Font::Get(face);
    if (!font.IsLoaded() || !font.HasGlyph(cp)) return;
    Font::Layout layout;
    // LayoutText is given the code point as UTF-8. Three bytes reach up to 0xFFFF: the hand icon
    // 0xF25A becomes EF 89 9A. The zeroed array supplies the terminator.
    char utf8[5] = {};
    if (cp < 0x80) {
        utf8[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
        utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    font.LayoutText(utf8, pixelHeight, Font::Align::Left, 0, layout, true);
    if (layout.quads.empty()) return;
    const Font::Quad& q = layout.quads[0];
    const auto& atlas = GlyphAtlas::Instance().Pixels();
    // Glyph box centred on `centre` (image y runs down, layout y up).
    Vec2 size = q.p1 - q.p0;
    Vec2 origin = centre - size * 0.5f;
    // A taller stamp spreads the same field over more pixels, so each pixel spans fewer units;
    // dividing by this below keeps the smoothed edge one image pixel wide at any size.
    float dpx = (Font::SdfPerPixel / 255.0f) * (Font::BakeSize / pixelHeight); // sdf units per image pixel
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float fx = (x + 0.5f - origin.x) / size.x, fy = (y + 0.5f - origin.y) / size.y;
            if (fx < 0 || fy < 0 || fx > 1 || fy > 1) continue;
            // v runs from uv1 to uv0 because fy grows downwards while uv1 belongs to the top of
            // the quad.
            float u = Lerp(q.uv0.x, q.uv1.x, fx), v = Lerp(q.uv1.y, q.uv0.y, fy);
            // Bilinear between the four nearest texels: a glyph stamped larger than it was baked
            // keeps smooth edges instead of the atlas's pixel steps.
            float tx = u * GlyphAtlas::Size - 0.5f, ty = v * GlyphAtlas::Size - 0.5f;
            int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
            float wx = tx - x0, wy = ty - y0;
            auto texel = [&](int ax, int ay) {
                ax = std::clamp(ax, 0, GlyphAtlas::Size - 1);
                ay = std::clamp(ay, 0, GlyphAtlas::Size - 1);
                return atlas[static_cast<size_t>(ay) * GlyphAtlas::Size + ax] / 255.0f;
            };
            float sdf = Lerp(Lerp(texel(x0, y0), texel(x0 + 1, y0), wx),
                             Lerp(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), wx), wy);
            float edge = Font::SdfOnEdge / 255.0f;
            // A pixel centre right on the outline gets 0.5, and half a pixel further in gets 1.
            float a = Clamp01((sdf - edge) / dpx + 0.5f);
            if (a > 0) img.Blend(x, y, color, a);
        }
}

Image Make(int w, int h, const std::function<void(Image&)>& paint) {
    // Pixels the painter never touches keep zero alpha.
    Image img(w, h, Color(1, 1, 1, 0));
    paint(img);
    return img;
}

// A gold coin with a "$", drawn for a `size`-pixel square (designed at 128).
Image CoinImage(int size) {
    const float k = size / float(N);
    return Make(size, size, [k, size](Image& i) {
        Vec2 c(size / 2.0f);
        // Offsets and radii are in 128-pixel design units and p is in real pixels: at size 256, k
        // is 2 and a radius of 62 covers 124 pixels.
        auto circle = [&](Vec2 p, Vec2 offset, float r) { return glm::length(p - c - offset * k) - r * k; };
        // The splash screen's coin is the first picture painted: by blocks.
        Paint::FillByBlocks(i, Rgb(0xC98A12), [&](Vec2 p) { return circle(p, {0, 0}, 62); });
        Paint::FillByBlocks(i, Rgb(0xFFC93C), [&](Vec2 p) { return circle(p, {0, -3}, 57); });
        // Taking the absolute distance turns the circle into a band from radius 40.5 to 47.5 in
        // design units.
        Paint::FillByBlocks(i, Rgb(0xF0A91E), [&](Vec2 p) {
            return std::fabs(circle(p, {0, -3}, 44)) - 3.5f * k;
        });
        Paint::FillByBlocks(i, Rgb(0xFFE28A), [&](Vec2 p) {
            // The max with a negated distance cuts the second circle out of the first, leaving a
            // crescent at the upper left.
            return std::max(circle(p, {0, -3}, 40), -circle(p, {10, 8}, 44));
        });
        StampGlyph(i, Font::Face::Bold, '$', 78 * k, Rgb(0xD9901A), c + Vec2(0, -2) * k);
    });
}

struct BuiltIn {
    Vec4 border;
    std::function<Image()> make;
};

const std::map<std::string, BuiltIn, std::less<>>& BuiltIns() {
    // Holds painters, not images, so building the table draws nothing. std::less<> lets Get search
    // with a string_view without making a string.
    static const std::map<std::string, BuiltIn, std::less<>> table = {
        {"White", {Vec4(0), [] { return Image(8, 8, Color(1)); }}},
        {"RoundedPanel",
         {Vec4(28),
          [] {
              // The border of 28 equals the corner radius. The half size of 31 in a 64-pixel image
              // leaves a pixel around the box for its smooth edge.
              return Make(64, 64, [](Image& i) {
                  Paint::Fill(i, Color(1), [](Vec2 p) {
                      return Paint::RoundedBoxDistance(p, {32, 32}, {31, 31}, 28);
                  });
              });
          }}},
        {"Circle",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  Paint::Fill(i, Color(1), [](Vec2 p) { return glm::length(p - Vec2(N / 2)) - (N / 2 - 1); });
              });
          }}},
        {"Ring",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  // A band 9 pixels either side of radius 54, so from 45 to 63.
                  Paint::Fill(i, Color(1),
                              [](Vec2 p) { return std::fabs(glm::length(p - Vec2(N / 2)) - 54) - 9; });
              });
          }}},
        {"Glow",
         {Vec4(0),
          [] {
              Image i(N, N, Color(1, 1, 1, 0));
              for (int y = 0; y < N; ++y)
                  for (int x = 0; x < N; ++x) {
                      float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - Vec2(N / 2)) / (N / 2);
                      // Squaring softens the fall-off: halfway out the alpha is 0.25, and the
                      // corners, further than the radius, clamp to 0.
                      float a = Clamp01(1 - d);
                      i.Set(x, y, Color(1, 1, 1, a * a));
                  }
              return i;
          }}},
        {"Coin", {Vec4(0), [] { return CoinImage(N); }}},
        // The splash screen's coin, shown 300 units wide.
        {"CoinLarge", {Vec4(0), [] { return CoinImage(LargeCoinPixels); }}},
        {"Gem",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  std::vector<Vec2> outline = {{24, 40}, {44, 16}, {84, 16}, {104, 40}, {64, 116}};
                  // The later facets cover parts of this shape; what stays visible is the darker
                  // lower left and right sides.
                  Paint::Fill(i, Rgb(0x2A9BE0), [&](Vec2 p) { return Paint::PolygonDistance(p, outline); });
                  Paint::Fill(i, Rgb(0x7FD3FF), [&](Vec2 p) {
                      return Paint::PolygonDistance(p, {{24, 40}, {44, 16}, {84, 16}, {104, 40}});
                  });
                  Paint::Fill(i, Rgb(0xC6EEFF), [&](Vec2 p) {
                      return Paint::PolygonDistance(p, {{44, 16}, {84, 16}, {74, 40}, {54, 40}});
                  });
                  Paint::Fill(i, Rgb(0x5CC0F5), [&](Vec2 p) {
                      return Paint::PolygonDistance(p, {{54, 40}, {74, 40}, {64, 116}});
                  });
              });
          }}},
        {"Star",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  // Centred below the middle because the upper tip reaches 60 pixels up while the
                  // lower tips reach only about 48.5 down.
                  auto s = Star(Vec2(64, 68), 5, 60, 26);
                  Paint::Fill(i, Color(1), [&](Vec2 p) { return Paint::PolygonDistance(p, s) - 2; });
              });
          }}},
        {"Heart",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  Paint::Fill(i, Color(1), [](Vec2 p) {
                      Vec2 q = (p - Vec2(64, 70)) / 52.0f;
                      q.x = std::fabs(q.x);
                      q.y = -q.y;
                      // An implicit curve, negative inside, whose value is not a distance in
                      // pixels; the factor 40 only sets how sharp the edge looks. It therefore
                      // does not suit FillByBlocks, which relies on real distances.
                      float v = std::pow(q.x * q.x + q.y * q.y - 0.6f, 3.0f) - q.x * q.x * q.y * q.y * q.y;
                      return v * 40.0f;
                  });
              });
          }}},
        {"Triangle",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  Paint::Fill(i, Color(1), [](Vec2 p) {
                      // Subtracting 3 grows the outline by 3 pixels and rounds its corners.
                      return Paint::PolygonDistance(p, {{64, 12}, {118, 112}, {10, 112}}) - 3;
                  });
              });
          }}},
        {"Arrow",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  // Points up.
                  Paint::Fill(i, Color(1), [](Vec2 p) {
                      return Paint::PolygonDistance(
                                 p,
                                 {{64, 8}, {116, 64}, {84, 64}, {84, 120}, {44, 120}, {44, 64}, {12, 64}}) -
                             3;
                  });
              });
          }}},
        {"Check",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  Paint::Fill(i, Color(1), [&](Vec2 p) {
                      // The min joins two strokes that share the point (52, 96); 11 makes them 22
                      // pixels wide.
                      return std::min(Paint::SegmentDistance(p, {22, 66}, {52, 96}),
                                      Paint::SegmentDistance(p, {52, 96}, {106, 32})) -
                             11;
                  });
              });
          }}},
        {"Cross",
         {Vec4(0),
          [] {
              return Make(N, N, [](Image& i) {
                  Paint::Fill(i, Color(1), [&](Vec2 p) {
                      return std::min(Paint::SegmentDistance(p, {28, 28}, {100, 100}),
                                      Paint::SegmentDistance(p, {100, 28}, {28, 100})) -
                             11;
                  });
              });
          }}},
        {"Hand",
         {Vec4(0),
          [] {
              // Shown 180 units tall: made at one and a half times the usual size.
              constexpr float K = HandPixels / float(N);
              return Make(HandPixels, HandPixels, [](Image& i) {
                  // The larger dark glyph goes first, so it shows as an outline around the white
                  // one.
                  StampGlyph(i, Font::Face::Icons, 0xF25A, 122 * K, Rgb(0x3A3A4A), Vec2(64, 66) * K);
                  StampGlyph(i, Font::Face::Icons, 0xF25A, 112 * K, Color(1), Vec2(64, 66) * K);
              });
          }}},
        {"HandDown",
         {Vec4(0),
          [] {
              constexpr float K = HandPixels / float(N);
              return Make(HandPixels, HandPixels, [](Image& i) {
                  // Painted before the hand, which covers part of the ring.
                  Paint::Fill(i, Color(1, 1, 1, 0.55f), [](Vec2 p) {
                      return std::fabs(glm::length(p - Vec2(50, 20) * K) - 16 * K) - 3 * K;
                  });
                  StampGlyph(i, Font::Face::Icons, 0xF25A, 112 * K, Rgb(0x3A3A4A), Vec2(64, 70) * K);
                  StampGlyph(i, Font::Face::Icons, 0xF25A, 102 * K, Rgb(0xF2F2F2), Vec2(64, 70) * K);
              });
          }}},
    };
    return table;
}

} // namespace

// Registered makers are not touched, so names they know can be made again too.
TR_STATIC_RESET([] {
    // Sprites made by tests are dropped; built-ins come back on demand.
    SpriteAtlas::Instance().Clear();
});

namespace Sprites {

namespace {
std::vector<Maker>& Makers() {
    static std::vector<Maker> makers;
    return makers;
}
} // namespace

std::shared_ptr<Sprite> Get(std::string_view name) {
    auto& atlas = SpriteAtlas::Instance();
    // Anything already registered wins, so a sprite put in by Sprites::Add hides a built-in or
    // maker name.
    if (auto s = atlas.Find(name)) return s;
    auto& table = BuiltIns();
    auto it = table.find(name);
    // The painter is copied, not moved, because the table must be able to supply it again after
    // Clear.
    if (it != table.end()) return atlas.AddPending(std::string(name), it->second.border, it->second.make);
    // The first maker that accepts and supplies a painter wins. Each gets a fresh Recipe, so
    // values left by one that declined do not leak. A maker must not call AddMaker, which could
    // move the list during this loop.
    for (const Maker& make : Makers()) {
        Recipe recipe;
        if (make(name, recipe) && recipe.paint)
            return atlas.AddPending(std::string(name), recipe.border, std::move(recipe.paint), recipe.size);
    }
    return nullptr;
}

void AddMaker(Maker maker) {
    // An empty function is dropped because calling it in Get would throw.
    if (maker) Makers().push_back(std::move(maker));
}

std::shared_ptr<Sprite> Add(std::string name, const Image& image, Vec4 border) {
    return SpriteAtlas::Instance().Add(std::move(name), image, border);
}

std::vector<std::string> BuiltInNames() {
    std::vector<std::string> names;
    // Map order makes the list sorted by name; names known to makers or added later are not in it.
    for (auto& [n, b] : BuiltIns())
        names.push_back(n);
    return names;
}

std::shared_ptr<Sprite> White() {
    return Get("White");
}

} // namespace Sprites

void Paint::Glyph(Image& img, Font::Face face, uint32_t codepoint, float pixelHeight, Color color,
                  Vec2 centre) {
    StampGlyph(img, face, codepoint, pixelHeight, color, centre);
}

std::shared_ptr<Sprite> Sprite::LoadAsset(std::string_view path) {
    // A whole path can name a sprite ("Icon/star"); otherwise its last part does ("Sprites/Coin").
    if (path.find('/') != std::string_view::npos)
        if (auto whole = Sprites::Get(path)) return whole;
    // "Sprites/Coin" has its last slash at 7, so the name is "Coin"; a path without a slash is the
    // name itself.
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto s = Sprites::Get(name);
    if (!s) Log::Error("sprite \"" + std::string(path) + "\": no sprite of that name");
    return s;
}

} // namespace Engine
