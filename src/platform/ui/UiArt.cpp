// UiArt: the user interface's pictures made in code: panel shapes, icons from the icon font
// ("Icon/<name>"), and the frame sets of frame-by-frame animations. They reach the sprite atlas
// through a sprite maker, so content names them like built-in sprites.
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/SpriteFrames.h"
#include "platform/ui/UiFactory.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace Engine::UI {

namespace {

using Pixels = Engine::Image; // an RGBA picture, not the widget

// Several names may share a codepoint, as "cog" and "gear" do. No entry may be 0, which
// IconCodepoint returns for an unknown name. std::less<> allows lookup by string_view without
// building a string, and the function-local static is built on first use, whatever the order of
// static initialisation.
const std::map<std::string, uint32_t, std::less<>>& IconTable() {
    // Font Awesome 4.7 codepoints of the icons the game's screens use.
    static const std::map<std::string, uint32_t, std::less<>> table = {
        {"star", 0xF005},
        {"star-o", 0xF006},
        {"star-half-o", 0xF123},
        {"cog", 0xF013},
        {"gear", 0xF013},
        {"cogs", 0xF085},
        {"trophy", 0xF091},
        {"shopping-cart", 0xF07A},
        {"shopping-bag", 0xF290},
        {"home", 0xF015},
        {"gift", 0xF06B},
        {"calendar", 0xF073},
        {"clock-o", 0xF017},
        {"check", 0xF00C},
        {"times", 0xF00D},
        {"close", 0xF00D},
        {"plus", 0xF067},
        {"minus", 0xF068},
        {"volume-up", 0xF028},
        {"volume-off", 0xF026},
        {"volume-down", 0xF027},
        {"mobile", 0xF10B},
        {"lock", 0xF023},
        {"unlock", 0xF09C},
        {"user", 0xF007},
        {"users", 0xF0C0},
        {"flag", 0xF024},
        {"globe", 0xF0AC},
        {"diamond", 0xF219},
        {"money", 0xF0D6},
        {"usd", 0xF155},
        {"play", 0xF04B},
        {"pause", 0xF04C},
        {"stop", 0xF04D},
        {"refresh", 0xF021},
        {"repeat", 0xF01E},
        {"arrow-left", 0xF060},
        {"arrow-right", 0xF061},
        {"arrow-up", 0xF062},
        {"arrow-down", 0xF063},
        {"chevron-left", 0xF053},
        {"chevron-right", 0xF054},
        {"chevron-up", 0xF077},
        {"chevron-down", 0xF078},
        {"info-circle", 0xF05A},
        {"question-circle", 0xF059},
        {"heart", 0xF004},
        {"heart-o", 0xF08A},
        {"bolt", 0xF0E7},
        {"fire", 0xF06D},
        {"level-up", 0xF148},
        {"bar-chart", 0xF080},
        {"list", 0xF03A},
        {"th", 0xF00A},
        {"th-large", 0xF009},
        {"pencil", 0xF040},
        {"shield", 0xF132},
        {"hand-pointer-o", 0xF25A},
        {"hand-o-up", 0xF0A6},
        {"hand-o-down", 0xF0A7},
        {"certificate", 0xF0A3},
        {"tasks", 0xF0AE},
        {"bell", 0xF0F3},
        {"bell-slash", 0xF1F6},
        {"lightbulb-o", 0xF0EB},
        {"rocket", 0xF135},
        {"sliders", 0xF1DE},
        {"thumbs-up", 0xF164},
        {"smile-o", 0xF118},
        {"frown-o", 0xF119},
        {"bug", 0xF188},
        {"terminal", 0xF120},
        {"cube", 0xF1B2},
        {"cubes", 0xF1B3},
        {"paint-brush", 0xF1FC},
        {"magic", 0xF0D0},
        {"archive", 0xF187},
        {"briefcase", 0xF0B1},
        {"ticket", 0xF145},
        {"wifi", 0xF1EB},
        {"exclamation-triangle", 0xF071},
        {"exclamation-circle", 0xF06A},
        {"ban", 0xF05E},
        {"circle", 0xF111},
        {"circle-o", 0xF10C},
        {"dot-circle-o", 0xF192},
        {"lemon-o", 0xF094},
        {"tint", 0xF043},
        {"glass", 0xF000},
        {"coffee", 0xF0F4},
        {"beer", 0xF0FC},
        {"cutlery", 0xF0F5},
        {"hand-paper-o", 0xF256},
        {"hand-grab-o", 0xF255},
        {"hand-rock-o", 0xF255},
        {"undo", 0xF0E2},
        {"sign-out", 0xF08B},
        {"sign-in", 0xF090},
        {"share", 0xF064},
        {"share-alt", 0xF1E0},
        {"external-link", 0xF08E},
        {"link", 0xF0C1},
        {"key", 0xF084},
        {"inbox", 0xF01C},
        {"envelope", 0xF0E0},
        {"star-half", 0xF089},
        {"map-marker", 0xF041},
        {"map", 0xF279},
        {"trash", 0xF1F8},
        {"shopping-basket", 0xF291},
        {"percent", 0xF295},
        {"line-chart", 0xF201},
        {"area-chart", 0xF1FE},
        {"pie-chart", 0xF200},
        {"signal", 0xF012},
        {"battery-full", 0xF240},
        {"hourglass", 0xF254},
        {"hourglass-half", 0xF252},
        {"hourglass-o", 0xF250},
        {"calendar-check-o", 0xF274},
        {"calendar-o", 0xF133},
        {"birthday-cake", 0xF1FD},
        {"gamepad", 0xF11B},
        {"puzzle-piece", 0xF12E},
        {"flag-checkered", 0xF11E},
        {"flag-o", 0xF11D},
        {"bullseye", 0xF140},
        {"crosshairs", 0xF05B},
        {"graduation-cap", 0xF19D},
        {"university", 0xF19C},
        {"tag", 0xF02B},
        {"tags", 0xF02C},
        {"bookmark", 0xF02E},
        {"camera", 0xF030},
        {"eye", 0xF06E},
        {"eye-slash", 0xF070},
        {"sort-amount-desc", 0xF161},
        {"sort-numeric-asc", 0xF162},
        {"align-justify", 0xF039},
        {"bars", 0xF0C9},
        {"ellipsis-h", 0xF141},
        {"ellipsis-v", 0xF142},
        {"toggle-on", 0xF205},
        {"toggle-off", 0xF204},
        {"power-off", 0xF011},
    };
    return table;
}

constexpr int IconPixels = 96;
constexpr int FramePixels = 64;

// Zero alpha makes the picture empty, and the painters below add their shapes on top.
Pixels Blank(int w, int h) {
    return Pixels(w, h, Color(1, 1, 1, 0));
}

// Coin seen turning: an ellipse `squash` of its width.
Pixels CoinFrame(float squash) {
    Pixels img = Blank(FramePixels, FramePixels);
    Vec2 c(FramePixels / 2.0f);
    // The floor keeps an edge-on coin visible and avoids dividing by zero below. At 0.08 the outer
    // radius of 30 becomes 2.4 pixels across.
    float sx = std::max(0.08f, squash);
    auto ellipse = [&](Vec2 p, Vec2 centre, float r) {
        // Stretches x so the ellipse becomes a circle, measures there, and scales the result back
        // by sx. The result is negative inside and exact along x: at squash 0.5 the outer edge
        // lies 15 pixels from the centre. Elsewhere it is only an approximate distance.
        Vec2 q = (p - centre) / Vec2(sx, 1.0f);
        return (glm::length(q) - r) * sx;
    };
    Paint::Fill(img, Rgb(0xC98A12), [&](Vec2 p) { return ellipse(p, c, 30); });
    Paint::Fill(img, Rgb(0xFFC93C), [&](Vec2 p) { return ellipse(p, c + Vec2(0, -1.5f), 27); });
    Paint::Fill(img, Rgb(0xFFE28A), [&](Vec2 p) { return ellipse(p, c + Vec2(0, -1.5f), 19); });
    return img;
}

Pixels GemFrame(float squash) {
    Pixels img = Blank(FramePixels, FramePixels);
    float sx = std::max(0.08f, squash);
    // Squeezes x towards the middle column at 32 and leaves y alone, so the gem turns about its
    // vertical axis. At sx = 0.5, x = 12 moves to 22 and x = 52 to 42.
    auto at = [&](float x, float y) { return Vec2(32 + (x - 32) * sx, y); };
    std::vector<Vec2> outline = {at(12, 20), at(22, 8), at(42, 8), at(52, 20), at(32, 58)};
    Paint::Fill(img, Rgb(0x2A9BE0), [&](Vec2 p) { return Paint::PolygonDistance(p, outline); });
    // Shares its four corners with the outline, so the lighter facet lines up with the gem's edge
    // at any squash.
    std::vector<Vec2> top = {at(12, 20), at(22, 8), at(42, 8), at(52, 20)};
    Paint::Fill(img, Rgb(0x7FD3FF), [&](Vec2 p) { return Paint::PolygonDistance(p, top); });
    return img;
}

Pixels SparkleFrame(float t) {
    Pixels img = Blank(FramePixels, FramePixels);
    // Grows and fades in, then back, over t from 0 to 1. At the peak the points reach 30 pixels
    // from the centre at 32, which still fits the 64-pixel frame.
    float size = 6 + 24 * std::sin(t * Pi);
    float alpha = std::sin(t * Pi);
    Vec2 c(32);
    std::vector<Vec2> star;
    for (int i = 0; i < 8; ++i) {
        // Eight corners 45 degrees apart, alternately far and near, give a star with four points.
        // It turns by 90 degrees over the whole run.
        float a = Pi * i / 4 + t * Pi * 0.5f;
        float r = i % 2 ? size * 0.28f : size;
        star.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    Paint::Fill(img, Color(1, 1, 1, alpha), [&](Vec2 p) { return Paint::PolygonDistance(p, star); });
    return img;
}

Pixels SpinnerFrame(float t) {
    Pixels img = Blank(FramePixels, FramePixels);
    Vec2 c(32);
    for (int i = 0; i < 8; ++i) {
        // The step between frames equals the step between dots. For frame k of 8 the angle is 2 *
        // Pi * (i - k) / 8, so the eight dot positions stay put and only the brightness moves
        // round, which makes the loop seamless. Changing the frame count or the dot count alone
        // would break this.
        float a = 2 * Pi * i / 8 - t * 2 * Pi;
        Vec2 d = c + 22.0f * Vec2(std::cos(a), std::sin(a));
        // Runs from 0.25 for dot 0 to 1 for dot 7, so the ring has a bright head and a fading
        // tail.
        float alpha = 0.25f + 0.75f * (static_cast<float>(i) / 7.0f);
        Paint::Fill(img, Color(1, 1, 1, alpha), [&](Vec2 p) { return glm::length(p - d) - 5.0f; });
    }
    return img;
}

// `make` is a plain function pointer, so the lambdas in the table cannot capture. It gets the
// count as well as the index, to turn the index into a phase.
struct FrameSet {
    int count;
    Pixels (*make)(int index, int count);
};

// The spins use |cos(Pi * i / n)|, which repeats after n frames: with 8 frames, frame 0 is full
// width, frame 4 edge-on, and frame 8 would equal frame 0. Sparkle adds half a step so that its
// first frame is not fully transparent: t runs from about 0.08 to 0.92. Recipes keep references to
// these entries, so the map must outlive them and stay unchanged.
const std::map<std::string, FrameSet, std::less<>>& FrameSets() {
    static const std::map<std::string, FrameSet, std::less<>> sets = {
        {"CoinSpin", {8, [](int i, int n) { return CoinFrame(std::fabs(std::cos(Pi * i / n))); }}},
        {"GemSpin", {8, [](int i, int n) { return GemFrame(std::fabs(std::cos(Pi * i / n))); }}},
        {"Sparkle", {6, [](int i, int n) { return SparkleFrame((i + 0.5f) / n); }}},
        {"Spinner", {8, [](int i, int n) { return SpinnerFrame(static_cast<float>(i) / n); }}},
    };
    return sets;
}

bool ParseIndex(std::string_view s, int& out) {
    // Four digits at most keeps the value at 9999 or below, so the sum cannot overflow.
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        // "12" gives 1, then 1 * 10 + 2 = 12. Leading zeros are accepted, so "03" reads as 3.
        v = v * 10 + (ch - '0');
    }
    // Written only on success; a failed parse leaves the caller's value as it was.
    out = v;
    return true;
}

Pixels NoWifi() {
    // The wifi glyph crossed out, with a clear gap either side of the stroke.
    Pixels image = Blank(IconPixels, IconPixels);
    Paint::Glyph(image, Font::Face::Icons, IconCodepoint("wifi"), IconPixels * 0.8f, Color(1),
                 Vec2(IconPixels / 2.0f));
    // A diagonal from about (13.4, 13.4) to (82.6, 82.6) in the 96-pixel picture.
    Vec2 a(IconPixels * 0.14f, IconPixels * 0.14f), b(IconPixels * 0.86f, IconPixels * 0.86f);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Measured from the pixel's centre, hence the half. This clears 10 pixels either side
            // of the line; the stroke drawn afterwards fills 5 of them, leaving a gap of 5 on each
            // side. The erasing has to come after the glyph and before the stroke.
            float d = Paint::SegmentDistance(Vec2(x + 0.5f, y + 0.5f), a, b);
            if (d < 10.0f) image.Set(x, y, Color(1, 1, 1, 0));
        }
    Paint::Fill(image, Color(1), [&](Vec2 p) { return Paint::SegmentDistance(p, a, b) - 5.0f; });
    return image;
}

// Fills the recipe and returns true for a name it knows, false otherwise. Fixed names are tested
// first, then the "Icon/" prefix, then "<set>/<index>"; an "Icon/" name never reaches the frame
// sets, so a set called "Icon" could not be found.
bool MakeUiSprite(std::string_view name, Sprites::Recipe& recipe) {
    if (name == "Panel") {
        // The box's edge lies 1 pixel in and its corner radius is 20, so the curve ends 21 pixels
        // in and falls inside a border of 22. A larger radius needs a larger border.
        recipe.border = Vec4(22);
        recipe.paint = [] {
            Pixels image = Blank(64, 64);
            Paint::Fill(image, Color(1), [](Vec2 p) {
                return Paint::RoundedBoxDistance(p, {32, 32}, {31, 31}, 20);
            });
            return image;
        };
        return true;
    }
    if (name == "PanelRound") {
        // The circle is all corner: borders of 31 on both sides leave a middle of 2 pixels, where
        // the edge is almost flat.
        recipe.border = Vec4(31);
        recipe.paint = [] {
            Pixels image = Blank(64, 64);
            Paint::Fill(image, Color(1), [](Vec2 p) { return glm::length(p - Vec2(32)) - 31; });
            return image;
        };
        return true;
    }
    if (name == "NoWifi") {
        recipe.paint = NoWifi;
        return true;
    }
    if (name.starts_with("Icon/")) {
        uint32_t cp = IconCodepoint(name.substr(5));
        // An unknown icon is refused here, before a recipe that would draw codepoint 0 is set up.
        if (!cp) return false;
        recipe.size = Vec2(IconPixels);
        // Captures the codepoint by value, since `cp` is gone once this function returns and the
        // recipe may be painted later.
        recipe.paint = [cp] {
            Pixels image = Blank(IconPixels, IconPixels);
            Paint::Glyph(image, Font::Face::Icons, cp, IconPixels * 0.86f, Color(1), Vec2(IconPixels / 2.0f));
            return image;
        };
        return true;
    }
    size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        auto it = FrameSets().find(name.substr(0, slash));
        int index = 0;
        // ParseIndex rejects signs and letters, so only the upper bound needs checking:
        // "CoinSpin/7" is accepted, "CoinSpin/8" is not.
        if (it != FrameSets().end() && ParseIndex(name.substr(slash + 1), index) &&
            index < it->second.count) {
            // The lambda holds a reference to the entry itself, which lives in a static map and
            // not on this stack frame.
            const FrameSet& set = it->second;
            recipe.paint = [&set, index] { return set.make(index, set.count); };
            return true;
        }
    }
    return false;
}

// The comma expression exists for its side effect: initialising this constant adds the maker
// during static initialisation, with no call needed elsewhere.
[[maybe_unused]] const bool registered = (Sprites::AddMaker(MakeUiSprite), true);

} // namespace

uint32_t IconCodepoint(std::string_view name) {
    auto it = IconTable().find(name);
    return it == IconTable().end() ? 0 : it->second;
}

// Names come in the map's sorted order and include aliases, so one glyph can appear under two
// names.
std::vector<std::string> IconNames() {
    std::vector<std::string> names;
    for (auto& [n, cp] : IconTable())
        names.push_back(n);
    return names;
}

namespace SpriteFrames {

std::vector<std::shared_ptr<Sprite>> Get(std::string_view set) {
    std::vector<std::shared_ptr<Sprite>> frames;
    auto it = FrameSets().find(set);
    if (it == FrameSets().end()) {
        Log::Error("sprite frames \"" + std::string(set) + "\": no such frame set");
        return frames;
    }
    // Asks for each frame by its sprite name, the form MakeUiSprite parses. A frame that cannot be
    // had is left out, so the list may be shorter than FrameCount and later frames move up.
    for (int i = 0; i < it->second.count; ++i)
        if (auto s = Sprites::Get(std::string(set) + "/" + std::to_string(i))) frames.push_back(std::move(s));
    return frames;
}

std::vector<std::string> SetNames() {
    std::vector<std::string> names;
    for (auto& [n, s] : FrameSets())
        names.push_back(n);
    return names;
}

// Gives 0 for an unknown set without logging, unlike Get, so it can serve to test whether a set
// exists.
int FrameCount(std::string_view set) {
    auto it = FrameSets().find(set);
    return it == FrameSets().end() ? 0 : it->second.count;
}

} // namespace SpriteFrames

} // namespace Engine::UI
