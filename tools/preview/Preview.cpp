// tumbler-preview: a level seen from above, as a PNG. The level is assembled exactly as the game
// builds it (stages, its own items, its theme's decorations, the finish with its board) and drawn
// in 2D from what was built: the road with its lanes, cups as glasses, gates as bars in their
// panel's colour across the width they take, obstacles by kind (saws, crushers, pits and hands in
// hazard colours, sell counters in the shop's), the finish and the decorations on the theme's
// ground. Up is the direction of running; right is the runner's right.
//
//   tumbler-preview LEVEL [--out FILE]      one level (its place in the play order, 1 = first)
//   tumbler-preview --all DIR               every level as DIR/levelNN.png and DIR/contact-sheet.png
#include "../common/Canvas.h"

#include "game/app/GameApp.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelValidation.h"
#include "game/levels/SceneryTheme.h"
#include "game/runner/Finish.h"
#include "game/runner/Gate.h"
#include "game/runner/Obstacle.h"
#include "game/runner/StackableItem.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::Rgb;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;

// Half the road's width in world units, so the road is 7.5 across. The lane marks at -1.25 and
// 1.25 in DrawRoad split it into three lanes of 2.5 and have to move with this value.
constexpr float RoadHalfWidth = 3.75f;
// The largest scale used. Draw lowers it for long levels.
constexpr float PixelsPerUnit = 12.0f;
// Pixels kept free at the top for the title band. Its lower text line starts at 54 and is 20 high,
// so it ends at 74, inside the 86.
constexpr int Header = 86;
constexpr int Margin = 30;

// Cuts the result at 199 characters, because snprintf stops at the buffer's end. Text of unknown
// length, such as a directory, is better joined outside, as main does with the --all path.
std::string Format(const char* format, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The colour a renderer below `object` named `child` draws with (white when there is none).
Color PanelColour(const SceneObject& object, const char* child) {
    if (const SceneObject* panel = object.Find(child))
        if (auto* renderer = panel->GetComponent<Engine::MeshRenderer>())
            if (renderer->MaterialCount() > 0) {
                Color c = renderer->MaterialFor(0)->color;
                // Takes the hue only: a see-through panel material still gives a solid colour.
                return Color(c.r, c.g, c.b, 1.0f);
            }
    return Rgb(0xFFFFFF);
}

// Scales the three colour channels and keeps alpha, so a translucent colour stays as translucent.
Color Darker(Color c, float k = 0.7f) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

// A collider's footprint on the ground: the four corners of its box (or a square round a sphere).
std::vector<Vec3> Footprint(Engine::Collider& collider) {
    const Engine::WorldShape& s = collider.GetWorldShape();
    std::vector<Vec3> out;
    if (s.kind == Engine::WorldShape::Kind::Box) {
        Vec3 a = s.axes[0] * s.halfExtents[0], b = s.axes[2] * s.halfExtents[2];
        // The corners run round the box, which FillPolygon and the outline need. The order also
        // matters to Draw: the midpoint of corners 0 and 3 is center - a and that of 1 and 2 is
        // center + a, the two ends of the box along its first axis.
        out = {s.center - a - b, s.center + a - b, s.center + a + b, s.center - a + b};
    } else {
        // A capsule is taken as a square of its radius round the middle of its segment, with
        // corners in the same order as a box's.
        Vec3 c = s.kind == Engine::WorldShape::Kind::Capsule ? (s.segmentA + s.segmentB) * 0.5f : s.center;
        float r = s.radius;
        out = {c + Vec3(-r, 0, -r), c + Vec3(r, 0, -r), c + Vec3(r, 0, r), c + Vec3(-r, 0, r)};
    }
    return out;
}

// A finished drawing with its title, kept so that ContactSheet can label and shrink it after the
// level itself is gone.
struct LevelPicture {
    Engine::Image image;
    std::string title;
};

// Turns world positions into canvas pixels, dropping the height. Everything in a picture goes
// through one Painter, so the parts line up.
class Painter {
public:
    Painter(float minX, float maxZ, float scale) : _minX(minX), _maxZ(maxZ), _scale(scale) {}
    Vec2 operator()(Vec3 p) const {
        // z is flipped because canvas y grows downwards: the far end, maxZ, lands at y = 86 + 30 =
        // 116. At scale 12 a point 10 units nearer lands at 236.
        return Vec2(Margin + (p.x - _minX) * _scale, Header + Margin + (_maxZ - p.z) * _scale);
    }
    float Scale() const { return _scale; }

private:
    float _minX, _maxZ, _scale;
};

// The road as quads between samples half a unit apart: edges, surface and dashed lane marks.
void DrawRoad(Tools::Canvas& c, const Painter& at, Engine::SplinePath& path, Color surface, Color edge) {
    // The path is cut into n quads with n + 1 samples, so 100 units give 200 quads. At least 2
    // keeps a very short path drawable. The lane marks use the same samples: three steps drawn,
    // three skipped.
    int n = std::max(2, static_cast<int>(path.Length() / 0.5));
    std::vector<Engine::SplineSample> s(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        path.Evaluate(static_cast<double>(i) / n, s[static_cast<size_t>(i)]);
    // With Up along y and running along z, this gives +x, the runner's right. It is flattened and
    // normalised so that a slope does not narrow the road; a direction straight up would leave
    // nothing to normalise.
    auto right = [](const Engine::SplineSample& x) {
        Vec3 r = glm::cross(Engine::Up, x.direction);
        r.y = 0;
        return glm::normalize(r);
    };
    // The wide pass (4.0 to each side) must come first: the narrower surface (3.55) is painted
    // over it and leaves 0.45 of edge showing on both sides.
    for (float half : {RoadHalfWidth + 0.25f, RoadHalfWidth - 0.2f})
        for (int i = 0; i < n; ++i) {
            const auto &a = s[static_cast<size_t>(i)], &b = s[static_cast<size_t>(i) + 1];
            Vec3 ra = right(a) * half, rb = right(b) * half;
            c.FillPolygon(
                {at(a.position - ra), at(a.position + ra), at(b.position + rb), at(b.position - rb)},
                half > RoadHalfWidth ? edge : surface);
        }
    // Lane marks a third of the way across, dashed.
    for (float lane : {-1.25f, 1.25f})
        for (int i = 0; i < n; i += 6)
            if (i + 3 <= n)
                c.Line(
                    at(s[static_cast<size_t>(i)].position + right(s[static_cast<size_t>(i)]) * lane),
                    at(s[static_cast<size_t>(i) + 3].position + right(s[static_cast<size_t>(i) + 3]) * lane),
                    std::max(1.5f, at.Scale() * 0.12f), Rgb(0xFFFFFF, 0.85f));
}

void DrawFootprint(Tools::Canvas& c, const Painter& at, Engine::Collider& collider, Color fill,
                   Color outline) {
    std::vector<Vec2> shape;
    for (Vec3 p : Footprint(collider))
        shape.push_back(at(p));
    c.FillPolygon(shape, fill);
    // The modulo closes the outline: with four corners, the last side runs from corner 3 back to
    // corner 0.
    for (size_t i = 0; i < shape.size(); ++i)
        c.Line(shape[i], shape[(i + 1) % shape.size()], 1.5f, outline);
}

// Builds the level into the scene, measures it, paints it from the ground up and removes it again.
// Later shapes cover earlier ones, so the order of the blocks below decides what stays visible.
// The component searches cover the whole scene, so no other level may be in it at the time.
LevelPicture Draw(Engine::Scene& scene, Game::RuntimeLevelCreator& creator, const Game::LevelData& data,
                  int number) {
    Game::LevelManager* level = creator.CreateLevel(data);
    SceneObject& root = level->GetObject();

    // The picture's extent: the road and what stands beside it.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // The extents start inverted, so the first point sets all four sides.
    auto grow = [&](Vec3 p, float r) {
        minX = std::min(minX, p.x - r), maxX = std::max(maxX, p.x + r);
        minZ = std::min(minZ, p.z - r), maxZ = std::max(maxZ, p.z + r);
    };
    double road = 0;
    // Each path is sampled at 41 points, with 4 units beyond the road's half width for what stands
    // beside it. The last path counts towards the extent but not towards the road length in the
    // header; it also gets its own surface colour below.
    for (size_t i = 0; i < level->splineList.size(); ++i) {
        Engine::SplinePath& path = *level->splineList[i];
        for (int k = 0; k <= 40; ++k)
            grow(path.EvaluatePosition(k / 40.0), RoadHalfWidth + 4.0f);
        if (i + 1 < level->splineList.size()) road += path.Length();
    }
    float scale = PixelsPerUnit;
    float tallest = 2400.0f;
    // Holds the drawn depth to 2400 pixels. Up to 200 units fit at scale 12; a level 300 units
    // deep is drawn at 8. Sizes below that depend on scale therefore have a minimum in pixels
    // where they would get too thin.
    if ((maxZ - minZ) * scale > tallest) scale = tallest / (maxZ - minZ);
    Painter at(minX, maxZ, scale);
    int width = std::max(560, static_cast<int>((maxX - minX) * scale) + 2 * Margin);
    int height = static_cast<int>((maxZ - minZ) * scale) + 2 * Margin + Header;

    const Game::SceneryTheme* theme = data.theme.Get();
    // The mint green stands in when the level has no theme or the theme has no ground material.
    Color ground = theme && theme->ground ? theme->ground->color : Rgb(0xA8E0BD);
    ground.a = 1;
    Tools::Canvas c(width, height, ground);
    // White is the neutral tint: without a theme's road material the base surface colour is kept.
    Color roadTint = theme && theme->road ? theme->road->color : Rgb(0xFFFFFF);
    Color surface = Rgb(0xF3E9DC) * Color(roadTint.r, roadTint.g, roadTint.b, 1);
    Color edge = Rgb(0xB9A89A);

    for (size_t i = 0; i < level->splineList.size(); ++i)
        DrawRoad(c, at, *level->splineList[i], i + 1 == level->splineList.size() ? Rgb(0xE9E2F0) : surface,
                 edge);

    // Decorations: small dots in a shade of the ground.
    for (auto& stage : root.Children())
        if (SceneObject* scenery = stage->Find("Scenery"))
            for (auto& d : scenery->Children()) {
                Vec2 p = at(d->Position());
                c.FillCircle(p.x, p.y, 0.55f * scale, Darker(ground, 0.78f));
            }

    // The finish: its start line, hands, platform and board.
    for (Game::Finish* f : scene.FindComponents<Game::Finish>()) {
        // One component type serves several parts of the finish, told apart by finishObjectType.
        // The collider gives the shape, so a part without one is not drawn.
        Engine::Collider* collider = f->GetObject().GetComponent<Engine::Collider>();
        if (!collider) continue;
        switch (f->finishObjectType) {
        case Game::Finish::FinishObjectType::FinishStart: {
            auto corners = Footprint(*collider);
            Vec2 a = at((corners[0] + corners[3]) * 0.5f), b = at((corners[1] + corners[2]) * 0.5f);
            // The dark line goes first and the white dashes over it, so the gaps show dark and the
            // line reads as a chequered start.
            c.Line(a, b, std::max(3.0f, 0.4f * scale), Rgb(0x2B2540));
            c.DashedLine(a, b, std::max(3.0f, 0.4f * scale), std::max(3.0f, 0.5f * scale), Rgb(0xFFFFFF));
            break;
        }
        case Game::Finish::FinishObjectType::FinishHand:
            DrawFootprint(c, at, *collider, Rgb(0xF2B8A0, 0.8f), Rgb(0xB06A50));
            break;
        case Game::Finish::FinishObjectType::FinishEnd:
            DrawFootprint(c, at, *collider, Rgb(0xC9B8F0, 0.6f), Rgb(0x7E57C2));
            break;
        case Game::Finish::FinishObjectType::VerticalBoard: {
            DrawFootprint(c, at, *collider, Rgb(0xF29A1F), Rgb(0xA0600F));
            // The label's upper number is five per board after the first: 21 boards give "board
            // 0-100". The count is made an int before 1 is taken off, since an unsigned zero would
            // wrap; an empty list then gives 0.
            Vec2 p = at(f->GetObject().Position());
            c.Text(p.x, p.y - 0.9f * scale - 24,
                   Format("board 0-%d", std::max(0, static_cast<int>(f->boards.size()) - 1) * 5), 20,
                   Rgb(0x2B2540), Engine::Font::Align::Center);
            break;
        }
        }
    }

    // Gates, then obstacles, then cups on top.
    for (Game::Gate* gate : scene.FindComponents<Game::Gate>())
        if (auto* collider = gate->GetObject().GetComponent<Engine::Collider>()) {
            // A liquid gate shows its liquid's colour. Other gates, and a liquid gate without a
            // material, take their panel's, which is white when no panel is found.
            Color colour = gate->gateType == Game::Gate::GateType::Liquid && gate->liquidMaterial
                               ? gate->liquidMaterial->color
                               : PanelColour(gate->GetObject(), "Panel");
            colour.a = 1;
            // A gate is thin: drawn as a bar across the width it takes, thick enough to see.
            auto corners = Footprint(*collider);
            Vec2 a = at((corners[0] + corners[3]) * 0.5f), b = at((corners[1] + corners[2]) * 0.5f);
            // At scale 12 the bar is 8.4 pixels thick; below about 7 pixels per unit the minimum
            // of 5 takes over.
            float thick = std::max(5.0f, 0.7f * scale);
            // Three pixels thicker and drawn first, so it stays visible as a dark rim round the
            // bar.
            c.Line(a, b, thick + 3, Darker(colour, 0.55f));
            c.Line(a, b, thick, colour);
            // The finer glass: a white band through the middle.
            if (gate->gateType == Game::Gate::GateType::ChangeCup) c.Line(a, b, thick * 0.35f, Rgb(0xFFFFFF));
        }
    for (Game::Obstacle* o : scene.FindComponents<Game::Obstacle>()) {
        auto* collider = o->GetObject().GetComponent<Engine::Collider>();
        if (!collider) continue;
        using T = Game::Obstacle::ObstacleType;
        // There is no default case: a kind of obstacle without a case here leaves no mark in the
        // picture.
        switch (o->obstacleType) {
        case T::Cutter:
            DrawFootprint(c, at, *collider, Rgb(0xE53935), Rgb(0x7A1010));
            break;
        case T::Destroyer:
            DrawFootprint(c, at, *collider, Rgb(0xFF7A1A), Rgb(0x8A3A00));
            break;
        case T::GravityDown:
            DrawFootprint(c, at, *collider, Rgb(0x3A3440), Rgb(0xFF7A1A));
            break;
        case T::Hand:
            DrawFootprint(c, at, *collider, Rgb(0xFF9E80), Rgb(0xC62828));
            break;
        case T::Sell:
            DrawFootprint(c, at, *collider, Rgb(0x26A69A), Rgb(0x00695C));
            break;
        }
    }
    for (Game::StackableItem* cup : scene.FindComponents<Game::StackableItem>()) {
        // Cups that belong to the finish are not items on the road and are left out. This relies
        // on the level having its finishController set.
        if (cup->GetObject().IsChildOf(*level->finishController)) continue;
        Vec2 p = at(cup->GetObject().Position());
        float r = 0.5f * scale;
        // The rim tells the cups apart by previewIndex: 0 is blue, 1 is purple and any other value
        // is pink.
        Color rim = cup->previewIndex == 0   ? Rgb(0x5B9BD5)
                    : cup->previewIndex == 1 ? Rgb(0x8E5BD5)
                                             : Rgb(0xD55B9B);
        c.FillCircle(p.x, p.y, r, Rgb(0xEAF6FF));
        c.StrokeCircle(p.x, p.y, r, std::max(1.5f, 0.12f * scale), rim);
    }

    // Keeps what follows the last slash. Without a slash rfind returns npos, and npos + 1 wraps to
    // 0, so the whole path is kept.
    std::string themeName =
        data.theme.path.empty() ? "no theme" : data.theme.path.substr(data.theme.path.rfind('/') + 1);
    std::string title = Format("Level %d", number);
    // Painted after the level so that anything reaching up into the header is veiled and the text
    // stays readable.
    c.FillRect(0, 0, static_cast<float>(width), static_cast<float>(Header), Rgb(0xFFFFFF, 0.92f));
    c.Text(Margin, 12, title, 36, Rgb(0x2B2540));
    c.Text(Margin, 54,
           Format("%s  -  %.0f units of road  -  %zu items  -  board %d steps", themeName.c_str(), road,
                  data.items.size(), data.boardSteps),
           20, Rgb(0x6A6478), Engine::Font::Align::Left, Engine::Font::Face::Regular);
    // The level has to be gone before the next call, whose component searches would otherwise find
    // its gates, obstacles and cups too. Nothing taken from the level may be used after this.
    scene.DestroyImmediate(root);
    return {c.GetImage(), title};
}

void ContactSheet(const std::vector<LevelPicture>& pictures, const std::string& path) {
    const int columns = 5, cellW = 300, cellH = 560, gap = 16, label = 34;
    // Rounds up: 20 pictures need 4 rows, 21 need 5.
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Tools::Canvas sheet(columns * (cellW + gap) + gap, rows * (cellH + label + gap) + gap + 60,
                        Rgb(0xFFFFFF));
    sheet.Text(gap, 14, "Tumbler Rush: the twenty levels from above", 34, Rgb(0x2B2540));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Engine::Image& image = pictures[i].image;
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // The 60 is the sheet's title band. Picture 7 is in column 2 of row 1, so x = 16 + 2 * 316
        // = 648 and y = 76 + 610 = 686.
        int x = gap + col * (cellW + gap), y = 60 + gap + row * (cellH + label + gap);
        // Below the picture's own header, scaled to fit the cell.
        float k = std::min(static_cast<float>(cellW) / image.width, static_cast<float>(cellH) / image.height);
        // The smaller ratio fits both sides and keeps the proportions: a 600 x 1400 image gets 0.4
        // and becomes 240 x 560, centred with 30 pixels free at the left and right.
        int w = static_cast<int>(image.width * k), h = static_cast<int>(image.height * k);
        sheet.FillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + cellW),
                       static_cast<float>(y + cellH), Rgb(0xF4F2F7));
        sheet.Draw(image, x + (cellW - w) / 2, y + (cellH - h) / 2, w, h);
        sheet.Text(x + cellW / 2.0f, static_cast<float>(y + cellH + 4), pictures[i].title, 24, Rgb(0x2B2540),
                   Engine::Font::Align::Center);
    }
    sheet.SavePng(path);
}

void Usage() {
    std::printf("usage: tumbler-preview LEVEL [--out FILE] [--content DIR]\n"
                "       tumbler-preview --all DIR [--content DIR]\n"
                "LEVEL is the level's place in the play order (1 = first). --all writes DIR/levelNN.png\n"
                "for every level and DIR/contact-sheet.png.\n");
}

} // namespace

// Reads the options, loads the level system into a scene, then draws either all levels or one.
// Returns 2 for wrong arguments or a level number out of range, and 1 when the level system cannot
// be loaded or a preview cannot be written.
int main(int argc, char** argv) {
    // 0 means no level was given, as places in the play order start at 1. Empty strings likewise
    // mean that the option is absent.
    int level = 0;
    std::string out, all, content;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves the loop's index past it, so that it is not read
        // again as an option. Ends the program when no argument follows.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out")
            out = value();
        else if (a == "--all")
            all = value();
        else if (a == "--content")
            content = value();
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])))
            level = std::atoi(a.c_str());
        else {
            std::fprintf(stderr, "tumbler-preview: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    // With --all no level is needed. If both are given, --all wins, though the number must still
    // be in range.
    if (level <= 0 && all.empty()) {
        Usage();
        return 2;
    }
#ifdef TUMBLER_CONTENT_DIR
    Game::SetDefaultContentDir(TUMBLER_CONTENT_DIR);
#endif
    Engine::AppOptions app;
    app.contentDir = content;
    Game::LoadContentSettings(app);

    Engine::Scene scene;
    auto system = Engine::Resources::LoadTemplate(Game::LevelSystemTemplate);
    if (!system || !system->Root()) {
        std::fprintf(stderr, "tumbler-preview: the level system cannot be loaded\n");
        return 1;
    }
    scene.AddTemplateRoots(*system);
    auto* controller = scene.FindComponent<Game::LevelController>(true);
    auto* creator = scene.FindComponent<Game::RuntimeLevelCreator>(true);
    if (!controller || !creator) return 1;
    // Has to run before orderedLevelData is read. The list is used by reference from the
    // controller, so the level system must stay in the scene while levels are drawn.
    controller->PrepareLists();
    const auto& levels = controller->orderedLevelData;
    if (level > static_cast<int>(levels.size())) {
        std::fprintf(stderr, "tumbler-preview: level %d is not one of the %zu ordered levels\n", level,
                     levels.size());
        return 2;
    }
    if (!all.empty()) {
        std::filesystem::create_directories(all);
        // Every picture stays in memory until the contact sheet is made from them.
        std::vector<LevelPicture> pictures;
        for (size_t i = 0; i < levels.size(); ++i) {
            pictures.push_back(Draw(scene, *creator, *levels[i], static_cast<int>(i) + 1));
            // The first level gives level01.png. The directory is joined outside Format, so its
            // length is not limited by the buffer there.
            std::string file = all + Format("/level%02zu.png", i + 1);
            if (!Tools::Canvas::SavePng(pictures.back().image, file)) return 1;
        }
        ContactSheet(pictures, all + "/contact-sheet.png");
        std::printf("wrote %zu previews and %s/contact-sheet.png\n", pictures.size(), all.c_str());
        return 0;
    }
    // The checks above leave level between 1 and the list's size here, so the index is valid.
    LevelPicture picture = Draw(scene, *creator, *levels[static_cast<size_t>(level - 1)], level);
    // Without --out the file goes into the current directory, level 3 as level03.png.
    if (out.empty()) out = Format("level%02d.png", level);
    if (!Tools::Canvas::SavePng(picture.image, out)) return 1;
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
