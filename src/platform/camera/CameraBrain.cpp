// CameraBrain: chooses the live virtual camera and blends the real camera to it.
#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <cmath>

namespace Engine {

TR_COMPONENT(CameraBrain, "CameraBrain")

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
    t.Field("defaultBlendTime", &CameraBrain::defaultBlendTime)
        .Field("blendStyle", &CameraBrain::blendStyle)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

float CameraBrain::Ease(BlendStyle style, float t) {
    t = Clamp01(t);
    if (style == BlendStyle::Linear) return t;
    return t * t * (3 - 2 * t);
}

Camera* CameraBrain::OutputCamera() const {
    return GetObject().GetComponent<Camera>();
}

float CameraBrain::BlendProgress() const {
    return _blending && _blendDuration > 0 ? Clamp01(_blendElapsed / _blendDuration) : 1.0f;
}

namespace {

VirtualCamera* Best(const std::vector<VirtualCamera*>& cameras) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cameras) {
        if (!c->IsActiveAndEnabled()) continue;
        if (!best || c->Priority() > best->Priority() ||
            (c->Priority() == best->Priority() && c->PriorityStamp() > best->PriorityStamp()))
            best = c;
    }
    return best;
}

} // namespace

void CameraBrain::OnLateUpdate() {
    const Time& time = GetScene().GetTime();
    float dt = ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
    auto& registry = GetScene().GetModule<CameraRegistry>();
    const std::vector<VirtualCamera*>& cameras = registry.VirtualCameras();

    VirtualCamera* best = Best(cameras);
    if (!best) return; // nothing to show: the real camera stays where it is

    bool started = false;
    if (best != _live.Get()) {
        bool cut = !_hasOutput || !(defaultBlendTime > 0) || !std::isfinite(defaultBlendTime);
        if (cut) {
            _blending = false;
            best->SnapToTargets();
        } else {
            // An interrupted blend starts again from where the camera is now, frozen; otherwise
            // from the outgoing camera, which keeps moving during the blend.
            _blendFrom = _blending ? Ref<VirtualCamera>() : _live;
            _fromState = _output;
            _blendElapsed = 0;
            _blendDuration = defaultBlendTime;
            _blending = true;
            started = true;
        }
        _live = best;
    }

    // Every enabled camera moves, live or not, so a blend lands on a camera already in place.
    for (size_t i = 0; i < cameras.size(); ++i)
        cameras[i]->UpdateCamera(dt);

    const CameraState& target = best->State();
    if (_blending) {
        if (VirtualCamera* from = _blendFrom.Get(); from && from->IsActiveAndEnabled())
            _fromState = from->State();
        if (!started) _blendElapsed += dt;
        // A hair of slack so that 60 steps of 1/60 s end a 1-second blend despite rounding.
        if (_blendElapsed >= _blendDuration - 1e-4f) {
            _blending = false;
            _output = target;
        } else {
            _output = CameraState::Lerp(_fromState, target, Ease(blendStyle, _blendElapsed / _blendDuration));
        }
    } else {
        _output = target;
    }
    _hasOutput = true;
    Apply();
}

void CameraBrain::Apply() {
    GetObject().SetPose(_output.position, _output.rotation);
    if (Camera* camera = OutputCamera()) {
        camera->fieldOfView = _output.lens.fieldOfView;
        camera->nearClipPlane = _output.lens.nearClipPlane;
        camera->farClipPlane = _output.lens.farClipPlane;
    }
}

} // namespace Engine
