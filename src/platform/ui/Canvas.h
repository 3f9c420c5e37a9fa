// Canvas: the root of a user-interface tree. It scales its tree from a reference resolution
// (1080 x 1920 by default) to the screen, matching width or height by a factor, or (Expand)
// scaling so that the whole reference rectangle fits on any screen, the canvas growing along the
// longer side; it is drawn after the 3D pass, canvases by sorting order, each tree in child order.
//
// UI world space is screen pixels (origin bottom-left, y up, z = 0): the canvas root sits at the
// screen's centre with a scale of ScaleFactor(), so world corners of a rectangle are where it
// shows on screen. The canvas's render camera (`worldCamera`, optional) names the screen for
// viewport conversions; without one the whole screen (Input::ScreenSize) is used.
//
// A canvas below another canvas is a nested canvas: it draws inside its parent's order and only
// its `sortingOrder` is unused.
#pragma once

#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"

namespace Engine::UI {

class RectTransform;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    TR_NESTED_ENUM(RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1})
    // MatchWidthOrHeight blends the two by matchWidthOrHeight; Expand keeps the reference
    // rectangle inside the screen (a tall phone gets a taller canvas, a tablet a wider one), so a
    // screen laid out for the reference fits every aspect ratio; Shrink fills the screen with it.
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    TR_NESTED_ENUM(ScreenMatchMode, {"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2})

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, in between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw later (on top) and are hit first.
    int sortingOrder = 0;

    // Canvas units to screen pixels for the current screen.
    float ScaleFactor() const;
    static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match,
                                ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
    // The canvas size in canvas units (the screen divided by the scale factor).
    Vec2 Size() const;
    // The outermost canvas of this one (itself when it is a root canvas).
    Canvas& RootCanvas();
    bool IsRootCanvas() const;
    RectTransform* GetRectTransform() const;
    // The camera used for conversions (`worldCamera` in camera mode, else none).
    Camera* ConversionCamera() const;

    // Places the root rectangle over the screen; the UI module calls this each layout.
    void UpdateRootPlacement();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Canvas>& t);
};

// Conversions between world, screen, viewport and canvas points. Screen points are pixels
// (bottom-left origin), viewport points 0..1 across the screen, canvas points are local points
// of a rectangle. `camera` is the canvas's conversion camera (may be null: the whole screen).
namespace Points {
Vec2 ScreenSize(const Camera* camera);
Vec2 ViewportToScreen(const Camera* camera, Vec2 viewport);
Vec2 ScreenToViewport(const Camera* camera, Vec2 screen);
// A world point of the game through the camera that shows it, to a screen point.
Vec2 WorldToScreen(const Camera& gameCamera, Vec3 world);
// Screen point -> local point of `rect` (its pivot is the origin). False when the rectangle is
// degenerate (zero scale), with `local` untouched.
bool ScreenToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local);
// Screen point -> the UI world point under it (z = 0 of the canvas plane).
bool ScreenToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec3& world);
// Local point of `rect` -> screen point.
Vec2 LocalToScreen(const RectTransform& rect, Vec2 local, const Camera* camera);
// UI world point -> screen point.
Vec2 UiWorldToScreen(Vec3 world, const Camera* camera);
// Whether a screen point falls inside the rectangle (rotation and scale taken into account).
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera);
} // namespace Points

} // namespace Engine::UI
