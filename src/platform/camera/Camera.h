// Camera: the real camera, a component on an object whose pose is the camera's pose. The world is
// left-handed (+x right, +y up, +z forward); the camera looks along its object's +z. Matrices map
// into GL clip space (-1..1 depth). Screen points are pixels with the origin at the bottom-left;
// viewport points are 0..1. In both, z is the distance along the camera's view.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    // Screens narrower than this (width over height) keep the sideways view they would have at
    // it: the vertical field of view widens instead of the sides being cut. 0: off.
    float minimumAspect = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // The first enabled camera in the current scene (nullptr when there is none).
    static Camera* Main();

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix(Aspect()) * ViewMatrix(); }

    // x, y pixels (bottom-left origin), z = distance along the view.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // z = distance from the camera along the view.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // x, y in 0..1 across the screen, z = distance along the view.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    // Width over height, from Input::ScreenSize() (1 when the screen has no size yet).
    float Aspect() const;

    // Lens values as used: a bad field (near plane not above 0, far not beyond near, a field of
    // view outside 1..179) is reported once and replaced by a sound value.
    float UsedFieldOfView() const;
    // The vertical field of view drawn at an aspect (UsedFieldOfView widened below minimumAspect).
    float FieldOfViewAt(float aspect) const;
    float UsedNearClipPlane() const;
    float UsedFarClipPlane() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Camera>& t);

private:
    void ReportBadLens() const;
    mutable bool _reportedBadLens = false;
};

} // namespace Engine
