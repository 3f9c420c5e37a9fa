/*
 * Works out how large a canvas is drawn and where its root rectangle sits, and converts points
 * between screen, viewport, world and rectangle space. The scale comes from ScaleFactorFor, fed by
 * the current screen size; a nested canvas takes it from its outermost canvas, so one tree shares
 * one scale. UpdateRootPlacement writes that scale and the screen position into the scene object,
 * which is what lets the Points functions treat UI world units as pixels. The rectangle
 * conversions bring the transforms up to date through ApplyChain before they read them.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Canvas, "Canvas")

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

// Works on base-2 logarithms of the two size ratios, so that doubling one axis and halving the
// other cancel out: ratios 2 and 0.5 at match 0.5 give 1 and -1, blended to 0, a scale of 1, where
// a plain average would give 1.25. A 1080 x 2400 screen against 1080 x 1920 has ratios 1 and 1.25:
// Expand gives 1, Shrink 1.25, and a match of 0.5 about 1.118.
float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match, ScreenMatchMode mode) {
    // Odd numbers from content or a window without size read as no scaling.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    // Clamp01 bounds finite values later on; a NaN or infinite match is replaced by the even blend
    // first.
    if (!std::isfinite(match)) match = 0.5f;
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    float s = mode == ScreenMatchMode::Expand   ? std::exp2(std::min(logWidth, logHeight))
              : mode == ScreenMatchMode::Shrink ? std::exp2(std::max(logWidth, logHeight))
                                                : std::exp2(Lerp(logWidth, logHeight, Clamp01(match)));
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

bool Canvas::IsRootCanvas() const {
    for (SceneObject* o = GetObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

// The walk does not stop at the first hit: each canvas found higher up replaces the last, so the
// outermost one wins.
Canvas& Canvas::RootCanvas() {
    Canvas* root = this;
    for (SceneObject* o = GetObject().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return *root;
}

float Canvas::ScaleFactor() const {
    // The call recurses once at most, since the outermost canvas passes the IsRootCanvas test. The
    // cast is needed because RootCanvas is not const.
    if (!IsRootCanvas()) return const_cast<Canvas*>(this)->RootCanvas().ScaleFactor();
    return ScaleFactorFor(Points::ScreenSize(ConversionCamera()), referenceResolution, matchWidthOrHeight,
                          screenMatchMode);
}

// With Expand and the default reference, a 540 x 1200 screen has scale 0.5, so the canvas measures
// 1080 x 2400 units.
Vec2 Canvas::Size() const {
    return Points::ScreenSize(ConversionCamera()) / ScaleFactor();
}

RectTransform* Canvas::GetRectTransform() const {
    return GetObject().GetComponent<RectTransform>();
}

Camera* Canvas::ConversionCamera() const {
    return renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
}

void Canvas::UpdateRootPlacement() {
    RectTransform* rect = GetRectTransform();
    if (!rect) return;
    bool root = IsRootCanvas();
    // Tells the rectangle when its role has changed, for instance after the canvas was moved below
    // another one. A nested canvas stops after this and keeps its own placement.
    if (root != rect->IsCanvasRoot()) rect->SetRootCanvas(root ? this : nullptr);
    if (!root) return;
    SceneObject& o = GetObject();
    // With a centred pivot, a 1080 x 1920 screen puts the root at (540, 960).
    Vec2 screen = Points::ScreenSize(ConversionCamera());
    float s = ScaleFactor();
    // The pivot of the root sits where the pivot falls on the screen.
    Vec3 position(screen * rect->Pivot(), 0.0f);
    Vec3 scale(s, s, 1.0f);
    // The local scale is divided by the parent's, so that the root ends up at s in the world: s =
    // 1.5 below a parent scaled by 2 gives 0.75. An axis where the parent's scale is zero takes s
    // undivided.
    if (SceneObject* parent = o.Parent()) {
        Vec3 ps = parent->LossyScale();
        scale = Vec3(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, 1.0f);
    }
    // Values are written only when they differ, so a canvas already in place is left untouched on
    // repeated layouts.
    if (o.Position() != position) o.SetPosition(position);
    if (o.Rotation() != IdentityQuat()) o.SetRotation(IdentityQuat());
    if (o.LocalScale() != scale) o.SetLocalScale(scale);
}

void Canvas::OnCreate() {
    if (!GetRectTransform())
        Log::Error("canvas '" + GetObject().Path() +
                   "' has no RectTransform: it draws nothing and catches nothing");
}

// Placement comes first, so the canvas is already marked and scaled as a root when the UI module
// receives it.
void Canvas::OnEnable() {
    UpdateRootPlacement();
    UiSystem::Of(GetScene()).Register(*this);
}

// Tolerates a missing scene or UI module, in which case there is nothing to unregister from.
void Canvas::OnDisable() {
    if (HasScene())
        if (UiSystem* ui = GetScene().FindModule<UiSystem>()) ui->Unregister(*this);
}

// ---------------------------------------------------------------- conversions

namespace Points {

Vec2 ScreenSize(const Camera*) {
    // A camera draws into the whole screen here; it has no viewport rectangle of its own.
    return Input::ScreenSize();
}

Vec2 ViewportToScreen(const Camera* camera, Vec2 viewport) {
    return viewport * ScreenSize(camera);
}

Vec2 ScreenToViewport(const Camera* camera, Vec2 screen) {
    Vec2 size = ScreenSize(camera);
    return Vec2(size.x != 0 ? screen.x / size.x : 0.0f, size.y != 0 ? screen.y / size.y : 0.0f);
}

Vec2 WorldToScreen(const Camera& gameCamera, Vec3 world) {
    Vec3 s = gameCamera.WorldToScreenPoint(world);
    return Vec2(s.x, s.y);
}

bool ScreenToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera*, Vec3& world) {
    // UI world space is screen pixels on the plane z = 0 of the canvas.
    rect.ApplyChain();
    // The screen point is taken over unchanged as x and y; only the depth comes from the
    // rectangle's object.
    world = Vec3(screen, rect.GetObject().Position().z);
    return true;
}

bool ScreenToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera,
                                   Vec2& local) {
    Vec3 world;
    // This call also runs ApplyChain, so it has to precede the read of LocalToWorld below.
    ScreenToWorldPointInRectangle(rect, screen, camera, world);
    Mat4 toWorld = rect.GetObject().LocalToWorld();
    float det = glm::determinant(Mat4(toWorld));
    // A matrix that squashes the rectangle flat has no usable inverse: scales of 1e-7 on x and y
    // give a determinant near 1e-14 and are refused. The negated comparison catches NaN as well.
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    Vec4 l = glm::inverse(toWorld) * Vec4(world, 1.0f);
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    local = Vec2(l.x, l.y);
    return true;
}

Vec2 LocalToScreen(const RectTransform& rect, Vec2 local, const Camera* camera) {
    rect.ApplyChain();
    return UiWorldToScreen(rect.GetObject().TransformPoint(Vec3(local, 0.0f)), camera);
}

Vec2 UiWorldToScreen(Vec3 world, const Camera*) {
    return Vec2(world.x, world.y);
}

// Testing in the rectangle's own space keeps the check a plain bounds test however the object is
// turned. A rectangle that cannot be inverted contains no point.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
    Vec2 local;
    if (!ScreenToLocalPointInRectangle(rect, screen, camera, local)) return false;
    return rect.GetRect().Contains(local);
}

} // namespace Points

} // namespace Engine::UI
