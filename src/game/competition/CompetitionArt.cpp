// CompetitionArt: the leaderboard's pictures, made in code and named in content like built-in
// sprites, the colours written as six hex digits:
//   "Flag/<pattern>/<colour>/..."  a small rounded flag. Patterns: H (horizontal stripes, top
//                                  first), V (vertical stripes, hoist first), Cross (field,
//                                  cross: an off-centre cross), Plus (field, cross: centred),
//                                  Saltire (field, cross), Disc (field, disc), Star (field,
//                                  star), Quarters (two colours, chequered in four), Diagonal
//                                  (upper, lower), Hoist (triangle, then stripes top first).
//   "Avatar/<icon>/<colour>"       a player icon: a disc with a white icon-font glyph.
//   "Medal/<rank>"                 the medal of rank 1, 2 or 3.
//   "Badge/<colour>/<icon>"        a league badge: a shield with a glyph.
//   "Rays"                         a white sunburst fading outward (behind a new league).
#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiFactory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Game {

namespace {

using Engine::Color;
using Engine::Vec2;
using Pixels = Engine::Image;

std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t slash = s.find('/', start);
        if (slash == std::string_view::npos) slash = s.size();
        parts.push_back(s.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool ParseHex(std::string_view s, Color& out) {
    if (s.size() != 6) return false;
    int v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v * 16 + d;
    }
    out = Engine::Rgb(v);
    return true;
}

bool ParseColours(const std::vector<std::string_view>& parts, size_t from, std::vector<Color>& out) {
    for (size_t i = from; i < parts.size(); ++i) {
        Color c;
        if (!ParseHex(parts[i], c)) return false;
        out.push_back(c);
    }
    return !out.empty();
}

Color Darker(Color c, float f) {
    return Color(Engine::Vec3(c) * f, c.a);
}

// ---------------------------------------------------------------- flags

constexpr int FlagWidth = 60, FlagHeight = 40;

// Distance (in flag units, the height being 1) inside a five-pointed star at `c`.
std::vector<Vec2> Star(Vec2 c, float r) {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        const float a = Engine::Pi / 2 + Engine::Pi * i / 5;
        const float rr = i % 2 ? r * 0.42f : r;
        star.push_back(c + rr * Vec2(std::cos(a), -std::sin(a)));
    }
    return star;
}

// The colour of a flag at (u, v), u across (0 at the hoist .. 1.5), v down (0 .. 1).
using FlagShader = std::function<Color(float u, float v)>;

bool MakeFlagShader(std::string_view pattern, const std::vector<Color>& c, FlagShader& shader) {
    const size_t n = c.size();
    auto stripe = [&c, n](float t) { return c[std::min(n - 1, static_cast<size_t>(std::max(0.0f, t) * n))]; };
    if (pattern == "H") {
        shader = [stripe](float, float v) { return stripe(v); };
    } else if (pattern == "V") {
        shader = [stripe](float u, float) { return stripe(u / 1.5f); };
    } else if ((pattern == "Cross" || pattern == "Plus" || pattern == "Saltire") && n >= 2) {
        const float x = pattern == "Cross" ? 0.55f : 0.75f;
        const bool diagonal = pattern == "Saltire";
        shader = [c, x, diagonal](float u, float v) {
            const float w = 0.11f;
            bool on = diagonal ? std::fabs(v - u / 1.5f) < w || std::fabs(v - (1 - u / 1.5f)) < w
                               : std::fabs(u - x) < w || std::fabs(v - 0.5f) < w;
            return on ? c[1] : c[0];
        };
    } else if ((pattern == "Disc" || pattern == "Star") && n >= 2) {
        const bool star = pattern == "Star";
        const Vec2 centre(0.75f, 0.5f);
        shader = [c, star, centre, outline = Star(centre, 0.32f)](float u, float v) {
            const Vec2 p(u, v);
            const bool on =
                star ? Engine::Paint::PolygonDistance(p, outline) < 0 : glm::length(p - centre) < 0.3f;
            return on ? c[1] : c[0];
        };
    } else if (pattern == "Quarters" && n >= 2) {
        shader = [c](float u, float v) { return (u < 0.75f) == (v < 0.5f) ? c[0] : c[1]; };
    } else if (pattern == "Diagonal" && n >= 2) {
        shader = [c](float u, float v) { return v < 1 - u / 1.5f ? c[0] : c[1]; };
    } else if (pattern == "Hoist" && n >= 2) {
        std::vector<Color> rest(c.begin() + 1, c.end());
        shader = [c, rest](float u, float v) {
            if (u < 0.6f * (1 - std::fabs(2 * v - 1))) return c[0];
            return rest[std::min(rest.size() - 1, static_cast<size_t>(v * rest.size()))];
        };
    } else {
        return false;
    }
    return true;
}

Pixels Flag(const FlagShader& shader) {
    Pixels img(FlagWidth, FlagHeight, Color(1, 1, 1, 0));
    constexpr int Samples = 3; // per axis, for smooth edges between colours
    const float radius = 5;
    for (int y = 0; y < FlagHeight; ++y)
        for (int x = 0; x < FlagWidth; ++x) {
            Engine::Vec3 sum(0.0f);
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const float px = x + (sx + 0.5f) / Samples, py = y + (sy + 0.5f) / Samples;
                    sum += Engine::Vec3(shader(px / FlagHeight, py / FlagHeight));
                }
            const Vec2 p(x + 0.5f, y + 0.5f);
            const float d = Engine::Paint::RoundedBoxDistance(
                p, Vec2(FlagWidth, FlagHeight) * 0.5f, Vec2(FlagWidth, FlagHeight) * 0.5f - 0.5f, radius);
            const float alpha = Engine::Clamp01(0.5f - d);
            if (alpha <= 0) continue;
            Color colour(sum / float(Samples * Samples), 1.0f);
            // A faint dark rim, so white flags read on white rows.
            if (d > -1.5f) colour = Color(Engine::Vec3(colour) * 0.8f, 1.0f);
            img.Blend(x, y, colour, alpha);
        }
    return img;
}

// ---------------------------------------------------------------- avatars, medals, badges

// Shapes are drawn in a design square of `Design` units scaled to the picture's pixels.
struct Canvas {
    Pixels& img;
    float k; // pixels per design unit
    template <class F>
    void Fill(Color colour, F&& distance) {
        Engine::Paint::Fill(img, colour, [&](Vec2 p) { return distance(p / k) * k; });
    }
    void Glyph(Engine::Font::Face face, uint32_t glyph, float height, Color colour, Vec2 centre) {
        Engine::Paint::Glyph(img, face, glyph, height * k, colour, centre * k);
    }
};

constexpr int AvatarPixels = 64;
constexpr float Design = 80;

Pixels Avatar(uint32_t glyph, Color colour) {
    Pixels img(AvatarPixels, AvatarPixels, Color(1, 1, 1, 0));
    Canvas canvas{img, AvatarPixels / Design};
    const Vec2 c(40);
    canvas.Fill(Darker(colour, 0.78f), [&](Vec2 p) { return glm::length(p - c) - 39.0f; });
    canvas.Fill(colour, [&](Vec2 p) { return glm::length(p - c) - 34.0f; });
    canvas.Glyph(Engine::Font::Face::Icons, glyph, 40, Color(1), c + Vec2(0, 1));
    return img;
}

Pixels Medal(int rank) {
    static const std::array<int, 3> faces = {0xFFC93C, 0xC9D3DE, 0xE09A5C};
    static const std::array<int, 3> rims = {0xD99A12, 0x8E9AA8, 0xA8642C};
    static const std::array<int, 3> ribbons = {0xE8434F, 0x3D8BE0, 0x3FB86A};
    const size_t k = static_cast<size_t>(rank - 1);
    Pixels img(AvatarPixels, AvatarPixels, Color(1, 1, 1, 0));
    Canvas canvas{img, AvatarPixels / Design};
    const Color ribbon = Engine::Rgb(ribbons[k]);
    canvas.Fill(ribbon, [](Vec2 p) {
        return Engine::Paint::PolygonDistance(p, {{22, 2}, {36, 2}, {46, 34}, {32, 34}});
    });
    canvas.Fill(Darker(ribbon, 0.8f), [](Vec2 p) {
        return Engine::Paint::PolygonDistance(p, {{44, 2}, {58, 2}, {48, 34}, {34, 34}});
    });
    const Vec2 c(40, 48);
    canvas.Fill(Engine::Rgb(rims[k]), [&](Vec2 p) { return glm::length(p - c) - 30.0f; });
    canvas.Fill(Engine::Rgb(faces[k]), [&](Vec2 p) { return glm::length(p - c) - 25.0f; });
    canvas.Glyph(Engine::Font::Face::Bold, static_cast<uint32_t>('0' + rank), 34, Engine::Rgb(rims[k]),
                 c + Vec2(0, 1));
    return img;
}

constexpr int BadgePixels = 128;

// Signed distance (about; exact enough for smooth edges) to a shield in a 128-unit square: a
// shallow roof from (14, 14) up to (64, 6) and down to (114, 14), straight sides down to y = 60,
// and the lower half of an ellipse of radii 50 x 64 round (64, 60) to the point. Plain arithmetic:
// it runs for every pixel of every badge.
float ShieldDistance(float x, float y) {
    const float side = std::fabs(x - 64) - 50;
    if (y < 60) {
        // Above the middle: the sides and the roof (its slope is 8 in 50).
        const float roof = (6 + 8 * std::fabs(x - 64) / 50 - y) * 50 / std::sqrt(50.0f * 50 + 8 * 8);
        return std::max(side, roof);
    }
    const float ex = (x - 64) / 50, ey = (y - 60) / 64;
    const float r = std::sqrt(ex * ex + ey * ey);
    return (r - 1) * (r > 0 ? 50 + 14 * std::fabs(ey) / r : 50);
}

Pixels Badge(Color colour, uint32_t glyph) {
    Pixels img(BadgePixels, BadgePixels, Color(1, 1, 1, 0));
    Canvas canvas{img, BadgePixels / 128.0f};
    auto shield = [](Vec2 p) { return ShieldDistance(p.x, p.y); };
    canvas.Fill(Darker(colour, 0.7f), shield);
    canvas.Fill(colour, [&](Vec2 p) { return shield(p) + 9; });
    // A lighter upper half, like light on a raised shield.
    canvas.Fill(Color(1, 1, 1, 0.22f), [&](Vec2 p) { return std::max(shield(p) + 9, p.y - 58); });
    canvas.Glyph(Engine::Font::Face::Icons, glyph, 56, Color(1), Vec2(64, 62));
    return img;
}

constexpr int RaysPixels = 128;

Pixels Rays() {
    Pixels img(RaysPixels, RaysPixels, Color(1, 1, 1, 0));
    const Vec2 c(RaysPixels / 2.0f);
    constexpr int Count = 14;
    for (int y = 0; y < RaysPixels; ++y)
        for (int x = 0; x < RaysPixels; ++x) {
            const Vec2 d = Vec2(x + 0.5f, y + 0.5f) - c;
            const float r = glm::length(d) / (RaysPixels / 2.0f);
            if (r >= 1) continue;
            // Wedges with soft sides, fading toward the rim.
            const float turn = (std::atan2(d.y, d.x) / (2 * Engine::Pi) + 0.5f) * Count;
            const float side = std::fabs(turn - std::floor(turn) - 0.5f) * 2; // 0 mid-wedge .. 1 gap
            const float wedge = Engine::Clamp01((0.55f - side) * 6);
            img.Blend(x, y, Color(1), wedge * (1 - r) * (1 - r));
        }
    return img;
}

bool MakeCompetitionSprite(std::string_view name, Engine::Sprites::Recipe& recipe) {
    if (name == "Rays") {
        recipe.paint = Rays;
        return true;
    }
    const std::vector<std::string_view> parts = Split(name);
    if (parts.size() >= 3 && parts[0] == "Flag") {
        std::vector<Color> colours;
        FlagShader shader;
        if (!ParseColours(parts, 2, colours) || !MakeFlagShader(parts[1], colours, shader)) return false;
        // The shader reads the colours it was made with, so the painter keeps its own.
        recipe.paint = [pattern = std::string(parts[1]), colours] {
            FlagShader own;
            MakeFlagShader(pattern, colours, own);
            return Flag(own);
        };
        return true;
    }
    if (parts.size() == 3 && parts[0] == "Avatar") {
        const uint32_t glyph = Engine::UI::IconCodepoint(parts[1]);
        Color colour;
        if (!glyph || !ParseHex(parts[2], colour)) return false;
        recipe.paint = [glyph, colour] { return Avatar(glyph, colour); };
        return true;
    }
    if (parts.size() == 2 && parts[0] == "Medal" && parts[1].size() == 1 && parts[1][0] >= '1' &&
        parts[1][0] <= '3') {
        recipe.paint = [place = parts[1][0] - '0'] { return Medal(place); };
        return true;
    }
    if (parts.size() == 3 && parts[0] == "Badge") {
        Color colour;
        const uint32_t glyph = Engine::UI::IconCodepoint(parts[2]);
        if (!glyph || !ParseHex(parts[1], colour)) return false;
        recipe.paint = [colour, glyph] { return Badge(colour, glyph); };
        return true;
    }
    return false;
}

[[maybe_unused]] const bool registered = (Engine::Sprites::AddMaker(MakeCompetitionSprite), true);

} // namespace

} // namespace Game
