// render_scene: draws a small scene (sky, road, cups, light, fog) through the desktop host and
// the GLES backend, saves a screenshot and, with --check, reads the PNG back and checks the
// colours where the sky, the road and a cup stand. --scene cups|gates|obstacles|finish lays out
// the game's art (content/Meshes with their materials) for looking at; --scene ui draws the UI path.
// --resize WxH draws the frames once more after the window took that size (the checks then look at
// the resized picture); --edge-filter N checks the last frame drew that many edge-filter passes.
//
//   render_scene [--scene test|cups|gates|obstacles|finish|ui] [--out FILE] [--check] [--size WxH] [--frames
//   N] [--resize WxH] [--edge-filter N]
// Exit codes: 0 passed, 1 failed, 77 skipped (no display).
#include "platform/app/desktop/DesktopHost.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/RoadMesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UiDrawList.h"
#include "platform/spline/SplinePath.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Keeps the path next to the loaded material, as AssetRef holds both.
AssetRef<Material> Mat(const std::string& path) {
    return AssetRef<Material>{path, Resources::Load<Material>(path)};
}

// The mesh path doubles as the object's name. Position, angles and scale are local, so with a
// parent they are relative to it; the returned object can serve as the parent of further pieces.
// Materials are attached in the order given.
SceneObject& Place(Scene& scene, const std::string& mesh, const std::vector<std::string>& materials, Vec3 pos,
                   Vec3 euler = Vec3(0), Vec3 scale = Vec3(1), SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(mesh, parent);
    o.SetLocalPosition(pos);
    o.SetLocalEulerAngles(euler);
    o.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = MeshRef{mesh, nullptr, Resources::Load<Mesh>(mesh)};
    for (auto& m : materials)
        r.materials.push_back(Mat(m));
    return o;
}

// The root carries the position, with liquid and glass as its children, so whatever is added to
// the returned root moves with the cup. Weights and liquids belong together: TestScene() passes
// {100, 0, 0} with Orange, Pink, Lime, and its probes expect orange below and pink above it.
SceneObject& Cup(Scene& scene, const std::string& look, Vec3 pos, std::vector<float> weights,
                 const std::vector<std::string>& liquids) {
    SceneObject& root = scene.CreateObject("Cup");
    root.SetPosition(pos);
    SceneObject& liquid = scene.CreateObject("Liquid", &root);
    auto& s = liquid.AddComponent<SkinnedMeshRenderer>();
    std::string path = "Meshes/Cup/" + look + "Liquid";
    s.mesh = MeshRef{path, nullptr, Resources::Load<Mesh>(path)};
    for (auto& l : liquids)
        s.materials.push_back(Mat("Materials/Liquid/" + l));
    s.blendShapeWeights = std::move(weights);
    Place(scene, "Meshes/Cup/" + look, {"Materials/Glass"}, Vec3(0), Vec3(0), Vec3(1), &root);
    return root;
}

// Each scene calls this first. RenderSettings and Light keep their default values; only the
// direction of the sun is set here.
void Atmosphere(Scene& scene) {
    SceneObject& settings = scene.CreateObject("RenderSettings");
    settings.AddComponent<RenderSettings>();
    SceneObject& sun = scene.CreateObject("Sun");
    sun.SetEulerAngles(Vec3(50, 35, 0));
    sun.AddComponent<Light>();
}

// Each layout makes exactly one camera. main() looks it up again through FindComponent() to
// project the probe points.
Camera& MakeCamera(Scene& scene, Vec3 pos, Vec3 euler, float fov = 55) {
    SceneObject& o = scene.CreateObject("Camera");
    o.SetPosition(pos);
    o.SetEulerAngles(euler);
    auto& c = o.AddComponent<Camera>();
    c.fieldOfView = fov;
    c.farClipPlane = 200;
    return c;
}

void Road(Scene& scene, float length) {
    SceneObject& road = scene.CreateObject("Road");
    auto& path = road.AddComponent<SplinePath>();
    // Three points on a straight line: for a length of 80 they lie at z = -5, 40 and 80. The
    // negative start brings the road close to the cameras, which mostly stand at negative z.
    path.SetPoints({Vec3(0, 0, -5), Vec3(0, 0, length * 0.5f), Vec3(0, 0, length)});
    auto& mesh = road.AddComponent<RoadMesh>();
    mesh.material = Mat("Materials/Road");
    // Called once the points and the material are set, so that the build has both to work with.
    mesh.Rebuild();
    // 0.4 below the road's path at y = 0, which keeps the two surfaces from lying in the same
    // plane.
    Place(scene, "Meshes/Environment/Ground", {"Materials/Ground"}, Vec3(0, -0.4f, 100));
}

// ---------------------------------------------------------------- scenes

struct Probe {
    const char* what;
    Vec3 world;      // a point to look at, or
    Vec2 viewport{}; // a place on screen (0..1) when `world` is unused
    // Chooses between the two ways of naming a place: true projects `world` through the camera,
    // false scales `viewport` by the picture size.
    bool useWorld;
    // Judges the pixel's colour with channels in 0..1. The ranges are wide because light and fog
    // shift the material's own colour.
    bool (*ok)(Color);
    // Printed in the report for the reader; the verdict comes from `ok` alone.
    const char* expect;
};

// Blue has to lead red clearly: (0.6, 0.8, 0.95) passes, while a cream of (0.95, 0.9, 0.8) fails
// although its blue is high enough.
bool IsSky(Color c) {
    return c.b > 0.75f && c.b > c.r + 0.08f && c.g > 0.5f;
}
// A bright, warm tone: red at least as strong as blue but less than 0.25 ahead. (0.95, 0.9, 0.8)
// passes with a lead of 0.15; a sky blue fails on red against blue.
bool IsRoad(Color c) {
    return c.r > 0.75f && c.g > 0.7f && c.b > 0.6f && c.r >= c.b && c.r - c.b < 0.25f;
}
// The caps on green and blue shut out the cream of the road, whose red is just as high.
bool IsOrangeLiquid(Color c) {
    return c.r > 0.75f && c.g > 0.3f && c.g < 0.75f && c.b < 0.45f;
}
// The floor under blue tells pink from a strong orange such as (0.95, 0.5, 0.2), and the cap on
// green tells it from cream.
bool IsPinkLiquid(Color c) {
    return c.r > 0.75f && c.g < 0.55f && c.b > 0.35f && c.b < 0.8f;
}

// The one layout that returns probes. Their points are fitted to the camera, the road and the
// first cup set up here, so moving any of these means moving the probes too.
std::vector<Probe> TestScene(Scene& scene) {
    Atmosphere(scene);
    MakeCamera(scene, Vec3(0, 3.6f, -5.5f), Vec3(24, 0, 0));
    Road(scene, 80);
    // A cup with two layers (orange under pink), and a few more down the road.
    Cup(scene, "Tumbler", Vec3(0, 0, 0), {100, 0, 0}, {"Orange", "Pink", "Lime"});
    // Odd cups go left and even ones right, at z = 3, 6, 9, 12 and 15. The stretch of road at
    // (1.2, 0, 1.5) stays free for its probe.
    for (int i = 1; i < 6; ++i)
        Cup(scene, "Tumbler", Vec3((i % 2 ? -1.4f : 1.4f), 0, i * 3.0f), {100, 100, 0},
            {"Blue", "Pink", "Lime"});
    // The cup points lie at z = -0.2, on the side turned to the camera, at the heights of two
    // different layers. The sky is sampled near the upper edge, as viewport y grows upwards.
    return {
        {"sky", Vec3(0), Vec2(0.5f, 0.96f), false, IsSky, "light blue"},
        {"road", Vec3(1.2f, 0.0f, 1.5f), {}, true, IsRoad, "cream"},
        {"cup (bottom layer)", Vec3(0, 0.16f, -0.2f), {}, true, IsOrangeLiquid, "orange"},
        {"cup (second layer)", Vec3(0, 0.36f, -0.2f), {}, true, IsPinkLiquid, "pink"},
    };
}

// A dressed cup: glass and liquid of one look, with the dressings placed on it.
void DressedCup(Scene& scene, const std::string& look, Vec3 pos, std::vector<float> weights,
                const std::vector<std::string>& liquids, float rim, float base, bool lemon, bool straw,
                bool umbrella, bool ice) {
    // The dressings are children of the cup, so `rim` and `base` are heights in the cup's own
    // space. They differ by look, for example 0.74 and 0.1 for the Tumbler against 0.99 and 0.43
    // for the Goblet.
    SceneObject& cup = Cup(scene, look, pos, std::move(weights), liquids);
    if (ice)
        Place(scene, "Meshes/Dressing/Ice", {"Materials/Dressing/Ice"}, Vec3(-0.05f, rim - 0.12f, 0), Vec3(0),
              Vec3(1), &cup);
    if (straw)
        Place(scene, "Meshes/Dressing/Straw", {"Materials/Dressing/Straw"}, Vec3(0.04f, base, 0.03f),
              Vec3(0, 30, 12), Vec3(1), &cup);
    if (lemon)
        Place(scene, "Meshes/Dressing/Lemon", {"Materials/Dressing/Lemon"}, Vec3(-0.24f, rim, -0.05f),
              Vec3(0, 60, 0), Vec3(1), &cup);
    // Its height is 45% of the way from base to rim: for the Goblet 0.43 + 0.56 * 0.45, about
    // 0.68.
    if (umbrella)
        Place(scene, "Meshes/Dressing/Umbrella", {"Materials/Dressing/Umbrella"},
              Vec3(0.1f, base + (rim - base) * 0.45f, 0.08f), Vec3(-10, 0, -22), Vec3(1), &cup);
}

// The position is local, so a label given a parent sits on it and turns with it.
void Label(Scene& scene, const std::string& text, Vec3 pos, Color color, float size,
           SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject("Label", parent);
    o.SetLocalPosition(pos);
    auto& t = o.AddComponent<TextMesh>();
    t.text = text;
    t.color = color;
    t.characterSize = size;
    t.outlineColor = Color(1);
    t.outlineWidth = 0.08f;
}

// `panel` and `icon` are endings added to asset paths, while `iconMaterial` is a full path,
// because some icons borrow a dressing's material and others have one under Gate.
void Gate(Scene& scene, Vec3 pos, const std::string& panel, const std::string& icon,
          const std::string& iconMaterial, const std::string& value) {
    SceneObject& gate = scene.CreateObject("Gate");
    gate.SetPosition(pos);
    Place(scene, "Meshes/Gate/Arch", {"Materials/Gate/Arch"}, Vec3(0), Vec3(0), Vec3(1), &gate);
    Place(scene, "Meshes/Gate/Panel", {"Materials/Gate/Panel" + panel}, Vec3(0), Vec3(0), Vec3(1), &gate);
    // Icon and label get a small negative z, which puts them in front of the panel for a camera
    // looking along +z.
    Place(scene, "Meshes/Gate/Icon" + icon, {iconMaterial}, Vec3(0, 1.55f, -0.12f), Vec3(0, 0, 0), Vec3(1),
          &gate);
    Label(scene, value, Vec3(0, 0.55f, -0.1f), Rgb(0x25B85A), 0.5f, &gate);
}

// Lays out one of four named sets on a shared road. It returns no probes, so --check on these
// scenes tests the file, its size and that it is not blank. Another name would leave the scene
// without a camera; main() passes just these four.
void Gallery(Scene& scene, const std::string& which) {
    Atmosphere(scene);
    Road(scene, 60);
    if (which == "cups") {
        MakeCamera(scene, Vec3(0, 2.3f, -4.6f), Vec3(18, 0, 0), 45);
        DressedCup(scene, "Tumbler", Vec3(-1.0f, 0, 0.6f), {100, 100, 0}, {"Orange", "Pink", "Lime"}, 0.74f,
                   0.1f, true, true, false, false);
        DressedCup(scene, "Goblet", Vec3(0, 0, 0.3f), {100, 0, 0}, {"Lime", "Blue", "Purple"}, 0.99f, 0.43f,
                   false, true, true, true);
        DressedCup(scene, "Cocktail", Vec3(1.05f, 0, 0.8f), {0, 0, 0}, {"Purple", "Pink", "Orange"}, 1.24f,
                   0.66f, true, false, true, false);
        Place(scene, "Meshes/Money/Coin", {"Materials/Money/Gold"}, Vec3(-0.5f, 0.25f, -1.2f),
              Vec3(70, 0, 0));
        Place(scene, "Meshes/Money/Bundle", {"Materials/Money/Note", "Materials/Money/Band"},
              Vec3(0.5f, 0.07f, -1.2f), Vec3(0, -20, 0));
    } else if (which == "gates") {
        MakeCamera(scene, Vec3(0, 3.2f, -6.5f), Vec3(14, 0, 0), 50);
        // Three pairs, left and right of the middle, at z = 2, 9 and 16, so that the rows do not
        // hide one another completely.
        Gate(scene, Vec3(-1.3f, 0, 2), "Blue", "Lemon", "Materials/Dressing/Lemon", "+$5");
        Gate(scene, Vec3(1.3f, 0, 2), "Pink", "Drop", "Materials/Gate/IconDropPink", "+$10");
        Gate(scene, Vec3(-1.3f, 0, 9), "Green", "Umbrella", "Materials/Dressing/Umbrella", "+$5");
        Gate(scene, Vec3(1.3f, 0, 9), "Purple", "Glass", "Materials/Gate/Icon", "+$20");
        Gate(scene, Vec3(-1.3f, 0, 16), "Yellow", "Straw", "Materials/Dressing/Straw", "+$3");
        Gate(scene, Vec3(1.3f, 0, 16), "Orange", "Ice", "Materials/Dressing/Ice", "+$4");
    } else if (which == "obstacles") {
        MakeCamera(scene, Vec3(0, 4.2f, -6.0f), Vec3(26, 0, 0), 50);
        Place(scene, "Meshes/Obstacle/SawBase", {"Materials/Obstacle/Hazard"}, Vec3(-1.3f, 0, 1));
        // The blade is a mesh of its own, placed over its base: same x and z, 0.45 higher.
        Place(scene, "Meshes/Obstacle/SawBlade", {"Materials/Obstacle/Saw"}, Vec3(-1.3f, 0.45f, 1),
              Vec3(0, 50, 0));
        Place(scene, "Meshes/Obstacle/Pit", {"Materials/Obstacle/Pit"}, Vec3(1.3f, 0, 1));
        Place(scene, "Meshes/Obstacle/PitFrame", {"Materials/Obstacle/HazardDark"}, Vec3(1.3f, 0, 1));
        Place(scene, "Meshes/Obstacle/GrabHand", {"Materials/Obstacle/Hand"}, Vec3(-1.2f, 0.7f, 6),
              Vec3(-30, 180, 0), Vec3(1.6f));
        // Kept by reference because the price tag hangs on the shop and the "$" on the tag. With
        // the shop turned by 90 degrees, the tag's local z offset runs across the road instead of
        // along it.
        SceneObject& shop =
            Place(scene, "Meshes/Obstacle/SellCounter",
                  {"Materials/Obstacle/Shop", "Materials/Obstacle/ShopTop", "Materials/Obstacle/ShopAwning"},
                  Vec3(1.9f, 0, 7), Vec3(0, 90, 0));
        SceneObject& tag = Place(scene, "Meshes/Obstacle/PriceTag", {"Materials/Obstacle/PriceTag"},
                                 Vec3(0, 1.6f, -0.55f), Vec3(0, 0, 8), Vec3(1), &shop);
        Label(scene, "$", Vec3(0.06f, 0, -0.04f), Rgb(0x2B2540), 0.42f, &tag);
        // Turned by 180 degrees to face the camera. The arms are its children at x = 0.42 and
        // -0.42, so they follow that turn.
        SceneObject& runner =
            Place(scene, "Meshes/Runner/Body", {"Materials/Runner/Body", "Materials/Runner/Face"},
                  Vec3(0, 0, -1.5f), Vec3(0, 180, 0));
        Place(scene, "Meshes/Runner/Arm", {"Materials/Runner/Arm"}, Vec3(0.42f, 0.7f, 0), Vec3(0, 0, 0),
              Vec3(1), &runner);
        Place(scene, "Meshes/Runner/Arm", {"Materials/Runner/Arm"}, Vec3(-0.42f, 0.7f, 0), Vec3(0, 0, 0),
              Vec3(1), &runner);
    } else if (which == "finish") {
        // Looks from the side: 11 units left of the road and turned by 78 degrees, so the pieces
        // laid out along z appear next to each other.
        MakeCamera(scene, Vec3(-11.0f, 4.2f, 11.0f), Vec3(8, 78, 0), 55);
        Place(scene, "Meshes/Finish/Line", {"Materials/Finish/Line"}, Vec3(0, 0.01f, 0));
        Place(scene, "Meshes/Finish/StartArch", {"Materials/Finish/StartArch"}, Vec3(0, 0, 0));
        Place(scene, "Meshes/Finish/Hand", {"Materials/Finish/Hand"}, Vec3(-1.4f, 1.1f, 3), Vec3(0, 180, 0));
        Place(scene, "Meshes/Finish/Hand", {"Materials/Finish/Hand"}, Vec3(1.4f, 1.1f, 4.5f),
              Vec3(0, 180, 0));
        Place(scene, "Meshes/Finish/Platform", {"Materials/Finish/Platform", "Materials/Finish/PlatformTop"},
              Vec3(0, 0, 9));
        for (int i = 0; i < 3; ++i)
            Cup(scene, "Goblet", Vec3(-0.8f + i * 0.8f, 0.37f, 9), {100, 0, 0}, {"Orange", "Lime", "Blue"});
        // The steps rise by 0.95 from 0.46 to 7.11 and are numbered 0, 5, ... 35. They are turned
        // by 90 degrees towards the side camera, and each label turns along as a child.
        for (int k = 0; k < 8; ++k) {
            SceneObject& step = Place(scene, "Meshes/Finish/BoardStep",
                                      {k % 2 ? "Materials/Finish/BoardB" : "Materials/Finish/BoardA"},
                                      Vec3(0, 0.46f + k * 0.95f, 14), Vec3(0, 90, 0));
            Label(scene, std::to_string(k * 5), Vec3(0, 0, -0.2f), Color(1), 0.62f, &step);
        }
        // A stack 0.13 apart, each bundle turned 7 degrees further than the one below, which lets
        // single bundles be told apart.
        for (int i = 0; i < 8; ++i)
            Place(scene, "Meshes/Money/Bundle", {"Materials/Money/Note", "Materials/Money/Band"},
                  Vec3(0, 0.06f + i * 0.13f, 12.3f), Vec3(0, 90 + i * 7, 0));
        for (int i = 0; i < 5; ++i)
            Place(scene, "Meshes/Money/Coin", {"Materials/Money/Gold"}, Vec3(0.9f, 0.04f + i * 0.08f, 12.3f),
                  Vec3(0, i * 20, 0));
    }
}

// Every rectangle is a share of `size`, given as x, y, width, height: at 540x960 the card is {54,
// 528, 432, 288}. The list is filled once, and each later frame draws these same positions.
void UiScene(Scene& scene, UiDrawList& ui, Vec2 size) {
    Atmosphere(scene);
    MakeCamera(scene, Vec3(0, 3.6f, -5.5f), Vec3(24, 0, 0));
    Road(scene, 80);
    float w = size.x, h = size.y;
    UiDrawList::Shadow shadow;
    ui.RoundedRect({w * 0.1f, h * 0.55f, w * 0.8f, h * 0.3f}, 40, Color(1, 1, 1, 0.96f), &shadow);
    UiDrawList::TextStyle title;
    title.size = h * 0.05f;
    title.color = Rgb(0x3A3550);
    ui.Text({w * 0.1f, h * 0.75f, w * 0.8f, h * 0.08f}, "Level 12", title);
    UiDrawList::ImageOptions fill;
    fill.fill = UiDrawList::FillMethod::Radial360;
    // Less than 1, so the picture shows the radial fill cutting off a part of the coin; the gem
    // beside it is drawn whole for comparison.
    fill.fillAmount = 0.7f;
    // Width and height both derive from h, which keeps the icon square in a window of any shape.
    ui.Image({w * 0.18f, h * 0.6f, h * 0.1f, h * 0.1f}, Sprites::Get("Coin"), Color(1), fill);
    ui.Image({w * 0.42f, h * 0.6f, h * 0.1f, h * 0.1f}, Sprites::Get("Gem"), Color(1));
    // A copy of the title's style, so whatever is not set below carries over from it.
    UiDrawList::TextStyle money = title;
    money.size = h * 0.045f;
    money.color = Rgb(0x2BB673);
    money.outlineWidth = 4;
    money.outlineColor = Color(1);
    ui.Text({w * 0.6f, h * 0.6f, w * 0.3f, h * 0.1f}, "\xEF\x83\x96 1250", money);
    // The radius is half the height (0.04 of 0.08), which rounds the ends into full half circles.
    ui.RoundedRect({w * 0.2f, h * 0.08f, w * 0.6f, h * 0.08f}, h * 0.04f, Rgb(0xFF7A3D), &shadow);
    UiDrawList::TextStyle button = title;
    button.size = h * 0.035f;
    button.color = Color(1);
    ui.Text({w * 0.2f, h * 0.08f, w * 0.6f, h * 0.08f}, "Tap to play", button);
}

// ---------------------------------------------------------------- main

Color PixelAt(const unsigned char* rgba, int w, int h, Vec2 pixelBottomLeft) {
    // Clamped so that a point projected outside the picture reads the nearest edge pixel and not
    // memory beyond the buffer.
    int x = std::clamp(static_cast<int>(pixelBottomLeft.x), 0, w - 1);
    // Screen points count from the bottom, the rows of the image from the top: with h = 960, y = 0
    // becomes row 959.
    int y = std::clamp(h - 1 - static_cast<int>(pixelBottomLeft.y), 0, h - 1);
    // Four bytes per pixel, matching the 4 channels main() asks stbi_load() for. The cast makes
    // the row offset a size_t product instead of an int one.
    const unsigned char* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

} // namespace

int main(int argc, char** argv) {
    std::string sceneName = "test", out = "render_scene.png";
    bool check = false;
    // The start values double as "not asked for": no resize while either side is 0, and no
    // edge-filter check below 0.
    int width = 540, height = 960, frames = 3, resizeWidth = 0, resizeHeight = 0, edgeFilter = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value counts only when another argument follows; otherwise it is
        // passed over silently, like any unknown argument. --quality acts at once, before the
        // window and the renderer exist.
        if (a == "--scene" && i + 1 < argc)
            sceneName = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--check")
            check = true;
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--quality" && i + 1 < argc)
            QualitySettings::SetQualityLevel(std::atoi(argv[++i]));
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (a == "--resize" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &resizeWidth, &resizeHeight);
        else if (a == "--edge-filter" && i + 1 < argc)
            edgeFilter = std::atoi(argv[++i]);
    }
    // Must come before the scenes are built, as their helpers load meshes and materials by
    // relative path.
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    DesktopHost host;
    DesktopHost::Options options;
    options.vsync = false;
    if (!host.Open(width, height, "render_scene", options)) {
        std::printf("skipped: no display for a GL window\n");
        return 77;
    }
    Renderer* renderer = host.GetRenderer();
    if (!renderer) return 1;

    Scene scene;
    Scene::SetCurrent(&scene);
    UiDrawList ui;
    std::vector<Probe> probes;
    // The framebuffer's size in pixels, which on a scaled display can differ from the window size
    // requested. draw() refreshes it every frame, and the check compares the PNG with the last
    // value.
    Vec2 fb = host.FramebufferSize();
    // Any name not listed here, a misspelt one included, ends in the test scene.
    if (sceneName == "cups" || sceneName == "gates" || sceneName == "obstacles" || sceneName == "finish")
        Gallery(scene, sceneName);
    else if (sceneName == "ui")
        UiScene(scene, ui, fb);
    else
        probes = TestScene(scene);

    // One frame with a fixed step of 1/60 s, so the scene's time depends on the frame count and
    // not on the machine. The UI goes over the 3D picture. False comes back only when the
    // screenshot could not be saved.
    auto draw = [&](bool last) {
        host.PollEvents();
        scene.RunFrame(1.0f / 60.0f);
        fb = host.FramebufferSize();
        renderer->Render(scene, static_cast<int>(fb.x), static_cast<int>(fb.y));
        renderer->RenderUi(ui, static_cast<int>(fb.x), static_cast<int>(fb.y));
        // Saved before Present(), because the contents of the back buffer are undefined after a
        // swap.
        if (last && !host.SaveScreenshot(out)) return false;
        host.Present();
        return true;
    };
    // Draws a full set of frames at the old size first, so that the renderer has already worked at
    // that size when the change arrives. draw(false) saves nothing and cannot fail, so its result
    // is dropped.
    if (resizeWidth > 0 && resizeHeight > 0) {
        for (int f = 0; f < frames; ++f)
            draw(false);
        host.RequestSize(resizeWidth, resizeHeight);
        // The window system applies the size in its own time, and events must be polled to learn
        // of it. Gives up after 200 waits of 10 ms, about 2 seconds.
        for (int wait = 0; wait < 200 && host.FramebufferSize() != Vec2(resizeWidth, resizeHeight); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            host.PollEvents();
        }
        if (host.FramebufferSize() != Vec2(resizeWidth, resizeHeight)) {
            std::printf("FAILED: the window did not take the size %dx%d\n", resizeWidth, resizeHeight);
            return 1;
        }
    }
    // `frames` is at least 1 thanks to the max() in the option parsing, so there is always a last
    // frame and with it a screenshot.
    for (int f = 0; f < frames; ++f)
        if (!draw(f == frames - 1)) return 1;
    const RenderStats& s = renderer->Stats();
    std::printf("frame: %d draw calls (%d shadow, %d ui), %d triangles, %d instances, %d visible, %d culled, "
                "%d edge-filter passes\n",
                s.drawCalls, s.shadowDrawCalls, s.uiDrawCalls, s.triangles, s.instances, s.visibleRenderers,
                s.culledRenderers, s.postPasses);
    // 0 is a real expectation, namely that no pass ran; only a negative value turns the check off.
    if (edgeFilter >= 0 && s.postPasses != edgeFilter) {
        std::printf("FAILED: %d edge-filter passes, expected %d\n", s.postPasses, edgeFilter);
        return 1;
    }
    if (!check) return 0;

    int w = 0, h = 0, n = 0;
    // Asks for 4 channels whatever the file holds, so pixels are always 4 bytes apart; `n`
    // receives the file's own count.
    unsigned char* png = stbi_load(out.c_str(), &w, &h, &n, 4);
    if (!png || w != static_cast<int>(fb.x) || h != static_cast<int>(fb.y)) {
        std::printf("FAILED: screenshot %s unreadable or of the wrong size\n", out.c_str());
        if (png) stbi_image_free(png);
        return 1;
    }
    // Not blank: more than a handful of distinct colours.
    std::vector<uint32_t> seen;
    // Looks at every 97th pixel, about 5,345 of them at 540x960, and stops at 64 colours, well
    // above the 16 needed. That keeps the linear search short.
    for (int i = 0; i < w * h && seen.size() < 64; i += 97) {
        uint32_t v;
        // memcpy() reads the four bytes without alignment or aliasing trouble. The value is only
        // compared for equality, so byte order does not matter.
        std::memcpy(&v, png + i * 4, 4);
        if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    }
    int failures = 0;
    if (seen.size() < 16) {
        std::printf("FAILED: the screenshot is nearly blank (%zu colours)\n", seen.size());
        ++failures;
    }
    // Used only by probes with a world point. Those come from TestScene(), which makes a camera,
    // so the pointer is valid wherever it is dereferenced.
    Camera* camera = scene.FindComponent<Camera>();
    for (const Probe& p : probes) {
        // Both branches give pixels counted from the bottom left, the form PixelAt() expects. The
        // conversion to Vec2 drops the depth.
        Vec2 px = p.useWorld ? Vec2(camera->WorldToScreenPoint(p.world)) : p.viewport * Vec2(w, h);
        Color c = PixelAt(png, w, h, px);
        bool ok = p.ok(c);
        std::printf("%s %-20s at (%4.0f, %4.0f): rgb(%3.0f, %3.0f, %3.0f), expected %s\n",
                    ok ? "ok    " : "FAILED", p.what, px.x, px.y, c.r * 255, c.g * 255, c.b * 255, p.expect);
        failures += ok ? 0 : 1;
    }
    stbi_image_free(png);
    // The 1 added is the blank-picture check. With four probes there are five checks, so one miss
    // prints "4 passed, 1 failed".
    std::printf("%d passed, %d failed\n", static_cast<int>(probes.size()) + 1 - failures, failures);
    return failures ? 1 : 0;
}
