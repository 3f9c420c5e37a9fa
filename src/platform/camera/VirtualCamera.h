// VirtualCamera: a camera pose the real camera can take. Each one follows a target (a position at
// an offset, in the target's frame or in world axes) and aims at a target, with damping, a lens and
// optional noise (a CameraNoise on the same object). The CameraBrain on the real camera puts the
// real camera at the highest-priority enabled virtual camera and blends between them.
//
// A virtual camera with a follow target owns its object's position, one with a look-at target its
// object's rotation: it writes its damped pose back there every frame. Without targets it reads
// its object's pose. Noise is added to the output only, never written back.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"

#include <cstdint>

namespace Engine {

class SceneObject;

struct LensSettings {
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    static void Reflect(TypeBuilder<LensSettings>& t);
};

struct CameraState {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    LensSettings lens;

    // Position and lens lerped, rotation slerped.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

class VirtualCamera : public Component {
public:
    // Target: the offset turns with the target; TargetHeading: with the target's heading only (a
    // target that tilts or rolls does not swing the camera); World: world axes.
    enum class FollowSpace { Target, World, TargetHeading };
    TR_NESTED_ENUM(FollowSpace, {"Target", 0}, {"World", 1}, {"TargetHeading", 2})

    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    // Where the camera sits relative to `follow`. In Target space the offset turns with the target,
    // so a camera behind and above a runner stays behind it through curves.
    Vec3 followOffset{0, 0, -10};
    FollowSpace followSpace = FollowSpace::Target;
    // Seconds to close 99% of a gap, per axis of the follow frame; 0 follows rigidly.
    Vec3 positionDamping{1, 1, 1};
    // Added to the look-at target's position, in world axes (a height stays a height when the
    // target rolls).
    Vec3 trackedObjectOffset{0.0f};
    // Seconds to close 99% of an aim change; 0 aims rigidly.
    float aimDamping = 0.5f;
    LensSettings lens;

    int Priority() const { return _priority; }
    // A change of priority makes this camera the most recent one: among cameras of equal
    // priority the most recent change (or enable) wins. Setting the same value changes nothing.
    void SetPriority(int priority);
    uint64_t PriorityStamp() const { return _priorityStamp; }

    // The pose and lens of this frame, noise included (valid after the first UpdateCamera).
    const CameraState& State() const { return _state; }
    // The next update jumps to the targets without damping (a level rebuilt, a target warped).
    // A change of follow or look-at target does this by itself.
    void SnapToTargets() { _snap = true; }

    // Moves the camera for this frame; runs at most once per scene frame (the brain calls it).
    void UpdateCamera(float deltaTime);
    // The rotation the follow offset is read in, for a target's rotation.
    static Quat FollowFrame(FollowSpace space, const Quat& targetRotation);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<VirtualCamera>& t);

private:
    int _priority = 10;
    uint64_t _priorityStamp = 0;
    CameraState _raw;   // damped pose without noise
    CameraState _state; // what the brain reads
    bool _hasState = false;
    bool _snap = true;
    int64_t _updatedFrame = -1;
    Ref<SceneObject> _seenFollow;
    Ref<SceneObject> _seenLookAt;
};

} // namespace Engine
