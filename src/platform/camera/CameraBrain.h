// CameraBrain: lives on the real camera's object and, after all per-frame updates, moves the real
// camera to the highest-priority enabled virtual camera of the scene. Between equal priorities the
// most recent priority change (or enable) wins. A change of camera blends over defaultBlendTime
// with the blend style (0 cuts); a change during a blend starts the new blend from the pose the
// camera has at that moment. The camera's lens follows the virtual camera's lens.
#pragma once

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine {

class Camera;

class CameraBrain : public Component {
public:
    enum class BlendStyle { EaseInOut, Linear };
    TR_NESTED_ENUM(BlendStyle, {"EaseInOut", 0}, {"Linear", 1})

    float defaultBlendTime = 1; // seconds; 0 or less cuts
    BlendStyle blendStyle = BlendStyle::EaseInOut;
    bool ignoreTimeScale = false; // blend and move in real time

    // The real camera this brain drives (the Camera on the same object), or nullptr.
    Camera* OutputCamera() const;
    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    // 0..1 through the current blend (1 when not blending).
    float BlendProgress() const;
    // The pose given to the real camera this frame.
    const CameraState& CurrentState() const { return _output; }

    void OnLateUpdate() override;

    static float Ease(BlendStyle style, float t);
    static void Reflect(TypeBuilder<CameraBrain>& t);

private:
    void Apply();

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _blendFrom; // empty when blending from a frozen pose
    CameraState _fromState;
    CameraState _output;
    bool _hasOutput = false;
    bool _blending = false;
    float _blendElapsed = 0;
    float _blendDuration = 0;
};

} // namespace Engine
