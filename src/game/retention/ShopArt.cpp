// ShopArt: the pictures of the shop's cards, made in code on first use: "Shop/Runner" (the
// runner's egg-shaped body with its face; white, so the card tints it with the look's colour),
// "Shop/Glass" (a tumbler, tinted with the style's glass colour) and the hats "Shop/Hat/<name>"
// (Top, Party, Chef, Cap, Crown) in their own colours. Image rows run from the top.
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

namespace Game {

namespace {

using Engine::Color;
using Engine::Image;
using Engine::Vec2;
namespace Paint = Engine::Paint;

// Drawn in a 160-pixel design space, made at the size the cards show them.
constexpr int Size = 128;
constexpr float Scale = Size / 160.0f;

template <class F>
void Fill(Image& image, Color color, F&& distance) {
    Paint::Fill(image, color, [&](Vec2 p) { return distance(p / Scale) * Scale; });
}

Color Rgb(uint32_t v) {
    return Engine::Rgb(v);
}

float Ellipse(Vec2 p, Vec2 c, Vec2 r) {
    Vec2 q = (p - c) / r;
    return (glm::length(q) - 1.0f) * std::min(r.x, r.y);
}

Image Runner() {
    Image i(Size, Size, Color(1, 1, 1, 0));
    // Legs, then the egg over them, then the face (dark, so any tint leaves it dark).
    Fill(i, Color(1), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {62, 140}, {12, 16}, 10); });
    Fill(i, Color(1), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {98, 140}, {12, 16}, 10); });
    Fill(i, Color(1), [](Vec2 p) { return Ellipse(p, {80, 84}, {46, 60}); });
    Color face = Rgb(0x2B2540);
    Fill(i, face, [](Vec2 p) { return glm::length(p - Vec2(66, 70)) - 7; });
    Fill(i, face, [](Vec2 p) { return glm::length(p - Vec2(94, 70)) - 7; });
    Fill(i, face, [](Vec2 p) {
        // A smile: the lower half of a ring.
        float ring = std::fabs(glm::length(p - Vec2(80, 84)) - 12) - 2.5f;
        return p.y < 86 ? std::max(ring, 86 - p.y) : ring;
    });
    return i;
}

Image Glass() {
    Image i(Size, Size, Color(1, 1, 1, 0));
    std::vector<Vec2> outer = {{38, 24}, {122, 24}, {110, 146}, {50, 146}};
    std::vector<Vec2> inner = {{46, 30}, {114, 30}, {104, 136}, {56, 136}};
    // A see-through body, a solid rim and a highlight: reads as glass at any tint.
    Fill(i, Color(1, 1, 1, 0.55f), [&](Vec2 p) { return Paint::PolygonDistance(p, inner); });
    Fill(i, Color(1), [&](Vec2 p) {
        return std::max(Paint::PolygonDistance(p, outer), -Paint::PolygonDistance(p, inner));
    });
    Fill(i, Color(1, 1, 1, 0.9f), [](Vec2 p) { return Paint::SegmentDistance(p, {58, 44}, {64, 120}) - 4; });
    return i;
}

Image Hat(std::string_view name) {
    Image i(Size, Size, Color(1, 1, 1, 0));
    if (name == "Top") {
        Fill(i, Rgb(0x2B2B36), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 128}, {66, 10}, 8); });
        Fill(i, Rgb(0x2B2B36), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 76}, {40, 50}, 6); });
        Fill(i, Rgb(0xE0453A), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 108}, {40, 8}, 2); });
    } else if (name == "Party") {
        std::vector<Vec2> cone = {{80, 14}, {122, 140}, {38, 140}};
        Fill(i, Rgb(0xFF5D8F), [&](Vec2 p) { return Paint::PolygonDistance(p, cone); });
        for (float y : {60.0f, 98.0f})
            Fill(i, Rgb(0xFFD23F),
                 [&](Vec2 p) { return std::max(Paint::PolygonDistance(p, cone), std::fabs(p.y - y) - 8); });
        Fill(i, Rgb(0x4FA8FF), [](Vec2 p) { return glm::length(p - Vec2(80, 16)) - 12; });
    } else if (name == "Chef") {
        Color white = Rgb(0xF7F7F7), shade = Rgb(0xD9DEE8);
        Fill(i, shade, [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 124}, {40, 20}, 6); });
        for (Vec2 c : {Vec2(54, 66), Vec2(106, 66), Vec2(80, 52)})
            Fill(i, white, [&](Vec2 p) { return glm::length(p - c) - 34; });
        Fill(i, white, [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 96}, {40, 22}, 4); });
    } else if (name == "Cap") {
        Color red = Rgb(0xE0453A);
        Fill(i, red, [](Vec2 p) { return std::max(Ellipse(p, {74, 112}, {50, 52}), p.y - 112); });
        Fill(i, Rgb(0xB8332A), [](Vec2 p) { return Paint::RoundedBoxDistance(p, {112, 114}, {40, 8}, 8); });
        Fill(i, Color(1), [](Vec2 p) { return glm::length(p - Vec2(74, 62)) - 6; });
    } else if (name == "Crown") {
        Color gold = Rgb(0xFFC93C), deep = Rgb(0xE0A21E);
        std::vector<Vec2> crown = {{30, 130}, {30, 60}, {55, 92}, {80, 44}, {105, 92}, {130, 60}, {130, 130}};
        Fill(i, gold, [&](Vec2 p) { return Paint::PolygonDistance(p, crown); });
        Fill(i, deep, [](Vec2 p) { return Paint::RoundedBoxDistance(p, {80, 122}, {50, 8}, 3); });
        for (Vec2 c : {Vec2(30, 56), Vec2(80, 40), Vec2(130, 56)})
            Fill(i, gold, [&](Vec2 p) { return glm::length(p - c) - 9; });
        Fill(i, Rgb(0xE0453A), [](Vec2 p) { return glm::length(p - Vec2(80, 104)) - 8; });
    } else {
        return Image();
    }
    return i;
}

bool MakeShopSprite(std::string_view name, Engine::Sprites::Recipe& recipe) {
    if (name == "Shop/Runner") {
        recipe.paint = Runner;
        return true;
    }
    if (name == "Shop/Glass") {
        recipe.paint = Glass;
        return true;
    }
    constexpr std::string_view hats[] = {"Top", "Party", "Chef", "Cap", "Crown"};
    if (name.starts_with("Shop/Hat/") &&
        std::find(std::begin(hats), std::end(hats), name.substr(9)) != std::end(hats)) {
        recipe.paint = [hat = std::string(name.substr(9))] { return Hat(hat); };
        return true;
    }
    return false;
}

[[maybe_unused]] const bool registered = (Engine::Sprites::AddMaker(MakeShopSprite), true);

} // namespace

} // namespace Game
