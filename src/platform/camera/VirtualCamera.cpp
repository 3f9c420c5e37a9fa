// VirtualCamera: follow, aim and damping of one camera pose.
#include "platform/camera/VirtualCamera.h"

#include "platform/camera/CameraNoise.h"
#include "platform/camera/CameraRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <cmath>

namespace Engine {

TR_COMPONENT(VirtualCamera, "VirtualCamera")

void LensSettings::Reflect(TypeBuilder<LensSettings>& t) {
    t.Field("fieldOfView", &LensSettings::fieldOfView)
        .Field("nearClipPlane", &LensSettings::nearClipPlane)
        .Field("farClipPlane", &LensSettings::farClipPlane);
}

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("priority", &VirtualCamera::_priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("followSpace", &VirtualCamera::followSpace)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("trackedObjectOffset", &VirtualCamera::trackedObjectOffset)
        .Field("aimDamping", &VirtualCamera::aimDamping)
        .Field("lens", &VirtualCamera::lens);
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.position = glm::mix(a.position, b.position, t);
    s.rotation = glm::slerp(a.rotation, b.rotation, t);
    // Qualified because a plain Lerp here would name this struct's own function.
    s.lens.fieldOfView = Engine::Lerp(a.lens.fieldOfView, b.lens.fieldOfView, t);
    s.lens.nearClipPlane = Engine::Lerp(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
    s.lens.farClipPlane = Engine::Lerp(a.lens.farClipPlane, b.lens.farClipPlane, t);
    return s;
}

namespace {

// Share of a gap closed this frame when `damping` seconds close 99% of it. Frame-rate independent.
float DampShare(float damping, float dt) {
    // Written as a negation so that NaN, like zero and negative damping, closes the whole gap at
    // once.
    if (!(damping > 0) || !std::isfinite(damping)) return 1.0f;
    constexpr float Ln100 = 4.60517019f;
    // The part left over is 0.01^(dt / damping). With damping 1, a step of 0.5 s leaves 0.1 of the
    // gap, and two such steps leave 0.01, the same as one step of 1 s.
    return 1.0f - std::exp(-Ln100 * std::max(dt, 0.0f) / damping);
}

} // namespace

Quat VirtualCamera::FollowFrame(FollowSpace space, const Quat& targetRotation) {
    switch (space) {
    case FollowSpace::Target:
        return targetRotation;
    case FollowSpace::TargetHeading: {
        // The yaw of the target's forward, or of its right side when it points straight up or down.
        Vec3 forward = targetRotation * Forward;
        Vec3 flat(forward.x, 0.0f, forward.z);
        // Below a length of about 0.001 the direction is too short to normalize reliably.
        if (glm::dot(flat, flat) < 1e-6f) {
            Vec3 right = targetRotation * Right;
            // A quarter turn about the up axis makes a heading from the right side: right (1, 0,
            // 0) gives (0, 0, 1).
            flat = Vec3(-right.z, 0.0f, right.x);
        }
        if (glm::dot(flat, flat) < 1e-6f) return IdentityQuat();
        return LookRotation(glm::normalize(flat), Up);
    }
    default:
        return IdentityQuat();
    }
}

void VirtualCamera::SetPriority(int priority) {
    if (priority == _priority) return;
    _priority = priority;
    // Without a scene there is no stamp to take; OnEnable takes one later.
    if (HasScene()) _priorityStamp = GetScene().GetModule<CameraRegistry>().NextStamp();
}

void VirtualCamera::OnEnable() {
    auto& registry = GetScene().GetModule<CameraRegistry>();
    _priorityStamp = registry.NextStamp();
    registry.Add(*this);
    // A camera switched back on starts from its targets, not from where it was left.
    _snap = true;
}

void VirtualCamera::OnDisable() {
    if (auto* registry = GetScene().FindModule<CameraRegistry>()) registry->Remove(*this);
}

// Works out the position first, then the aim from that position, writes back what the targets own,
// and adds noise last to a separate copy.
void VirtualCamera::UpdateCamera(float deltaTime) {
    int64_t frame = GetScene().FrameCount();
    if (frame == _updatedFrame) return;
    // Marked before the work, since a second run in the same frame would damp and advance the
    // noise twice.
    _updatedFrame = frame;

    SceneObject& self = GetObject();
    SceneObject* f = follow.Get();
    SceneObject* l = lookAt.Get();
    // Compared with the targets of the previous update, so assigning the public fields directly is
    // noticed too.
    if (!(follow == _seenFollow) || !(lookAt == _seenLookAt)) _snap = true;
    _seenFollow = follow;
    _seenLookAt = lookAt;
    bool jump = _snap || !_hasState;

    Vec3 position = self.Position();
    if (f) {
        Quat frameRotation = FollowFrame(followSpace, f->Rotation());
        Vec3 goal = f->Position() + frameRotation * followOffset;
        if (jump) {
            position = goal;
        } else {
            // Damp per axis of the follow frame: a runner's camera can lag forward but not sideways.
            Vec3 gap = glm::inverse(frameRotation) * (goal - _raw.position);
            Vec3 share(DampShare(positionDamping.x, deltaTime), DampShare(positionDamping.y, deltaTime),
                       DampShare(positionDamping.z, deltaTime));
            // The gap is scaled in the follow frame and turned back to world axes. With a gap of
            // (2, 0, 4) and shares (1, 1, 0.5), the camera moves (2, 0, 2) along the frame's axes
            // and lags by 2 on the third.
            position = _raw.position + frameRotation * (gap * share);
        }
    }

    Quat rotation = self.Rotation();
    if (l) {
        Vec3 aim = l->Position() + trackedObjectOffset;
        Vec3 direction = aim - position;
        // With the aim point practically on the camera there is no direction to look in, so the
        // last undamaged aim is held, or the object's own rotation on the first update.
        Quat goal = glm::dot(direction, direction) > 1e-12f ? LookRotation(direction, Up)
                                                            : (_hasState ? _raw.rotation : rotation);
        rotation = jump ? goal : glm::slerp(_raw.rotation, goal, DampShare(aimDamping, deltaTime));
    }

    // Only the parts driven by a target are written; the others stay free for whatever else moves
    // the object.
    if (f && l)
        self.SetPose(position, rotation);
    else if (f)
        self.SetPosition(position);
    else if (l)
        self.SetRotation(rotation);

    // Stored before noise because the next update damps from _raw; shake kept here would feed into
    // the follow and aim motion.
    _raw = CameraState{position, rotation, lens};
    _hasState = true;
    _snap = false;

    _state = _raw;
    CameraNoise* noise = self.GetComponent<CameraNoise>();
    // The noise clock advances only here, so a disabled CameraNoise pauses and later resumes from
    // the same point.
    if (noise && noise->IsActiveAndEnabled()) {
        noise->Advance(deltaTime);
        noise->Apply(_state);
    }
}

} // namespace Engine
