// Camera: matrices and point conversions of the real camera.
#include "platform/camera/Camera.h"

#include "platform/camera/CameraRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Engine {

TR_COMPONENT(Camera, "Camera")

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("minimumAspect", &Camera::minimumAspect)
        .Field("backgroundColor", &Camera::backgroundColor);
}

// Gives nullptr when there is no current scene, or when the scene has no camera registry.
Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    auto* registry = scene->FindModule<CameraRegistry>();
    return registry ? registry->FirstCamera() : nullptr;
}

void Camera::OnEnable() {
    GetScene().GetModule<CameraRegistry>().Add(*this);
}

void Camera::OnDisable() {
    // Looks the registry up without assuming it exists, as there is nothing to remove from when it
    // is gone.
    if (auto* registry = GetScene().FindModule<CameraRegistry>()) registry->Remove(*this);
}

namespace {
// The tangent of half the angle shapes the projection; it grows without bound towards 180 degrees
// and is zero at 0.
bool GoodFov(float f) {
    return std::isfinite(f) && f >= 1 && f <= 179;
}
bool GoodNear(float n) {
    return std::isfinite(n) && n > 0;
}
} // namespace

// One flag covers all three lens fields, so after the first message later bad values are replaced
// silently, even in another field.
void Camera::ReportBadLens() const {
    if (_reportedBadLens) return;
    _reportedBadLens = true;
    Log::Error("Camera " + GetObject().Path() + ": lens fieldOfView " + std::to_string(fieldOfView) +
               ", nearClipPlane " + std::to_string(nearClipPlane) + ", farClipPlane " +
               std::to_string(farClipPlane) + " is not usable; using sound values");
}

float Camera::UsedFieldOfView() const {
    if (GoodFov(fieldOfView)) return fieldOfView;
    ReportBadLens();
    return 60;
}

float Camera::UsedNearClipPlane() const {
    if (GoodNear(nearClipPlane)) return nearClipPlane;
    ReportBadLens();
    return 0.3f;
}

float Camera::UsedFarClipPlane() const {
    float n = UsedNearClipPlane();
    if (std::isfinite(farClipPlane) && farClipPlane > n) return farClipPlane;
    ReportBadLens();
    return std::max(1000.0f, n * 10);
}

// The inverse of the object's pose: move the camera to the origin, then undo its rotation. The
// conjugate is the inverse only for a unit quaternion, and the object's scale plays no part.
Mat4 Camera::ViewMatrix() const {
    const SceneObject& o = GetObject();
    return glm::mat4_cast(glm::conjugate(o.Rotation())) * glm::translate(Mat4(1.0f), -o.Position());
}

float Camera::FieldOfViewAt(float aspect) const {
    float fov = UsedFieldOfView();
    if (!(minimumAspect > 0) || !std::isfinite(minimumAspect) || !(aspect > 0) || aspect >= minimumAspect)
        return fov;
    // The same half-width of view as at minimumAspect: tan(v/2) * aspect = tan(fov/2) * minimum.
    float widened = 2.0f * std::atan(std::tan(0.5f * fov * Deg2Rad) * minimumAspect / aspect) / Deg2Rad;
    // With a field of 60 and a minimum aspect of 1, an aspect of 0.5 widens to about 98 degrees.
    // At 0.1 it would be about 160, so the cap applies and the sides are cut after all.
    return std::min(widened, 150.0f);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    if (!std::isfinite(aspect) || aspect <= 0) aspect = 1;
    // Left-handed view space (+z ahead) into GL clip space (depth -1..1).
    return glm::perspectiveLH_NO(FieldOfViewAt(aspect) * Deg2Rad, aspect, UsedNearClipPlane(),
                                 UsedFarClipPlane());
}

float Camera::Aspect() const {
    Vec2 size = Input::ScreenSize();
    return size.x > 0 && size.y > 0 ? size.x / size.y : 1.0f;
}

// The divided clip position runs from -1 to 1 and is mapped to 0..1, so the view's centre lands on
// 0.5. The returned z is the view depth, not the clip depth; it is negative behind the camera,
// where x and y come out mirrored.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix(Aspect()) * view;
    // A point in the camera's plane has no projection; keep it finite rather than infinite.
    float w = clip.w;
    // Keeps the sign, so a point just behind the plane still counts as behind.
    if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    // Exact inverse of the projection at view depth z: x and y scale with the depth.
    float tanHalf = std::tan(UsedFieldOfView() * Deg2Rad * 0.5f);
    float z = viewport.z;
    Vec3 view((viewport.x * 2 - 1) * z * tanHalf * Aspect(), (viewport.y * 2 - 1) * z * tanHalf, z);
    const SceneObject& o = GetObject();
    // Rotation first, then position: the reverse of the steps in ViewMatrix.
    return o.Position() + o.Rotation() * view;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    Vec2 size = Input::ScreenSize();
    return Vec3(v.x * size.x, v.y * size.y, v.z);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = Input::ScreenSize();
    // With no screen size yet, the point falls back to the centre instead of dividing by zero.
    Vec3 viewport(size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f, screen.z);
    return ViewportToWorldPoint(viewport);
}

} // namespace Engine
