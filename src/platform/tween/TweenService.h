// TweenService: the scene module that runs tweens, sequences, delayed calls and routines.
// Obtained with scene.GetModule<TweenService>(); game code normally goes through the Tween and
// Routine shortcuts, which use the current scene.
//
// Frame hooks:
//   OnTimed              advances tweens and delayed calls (in creation order), then resumes
//                        routines whose wait is over. Game time uses Time::deltaTime, real time
//                        Time::unscaledDeltaTime. Work stamped with this frame is skipped.
//   OnEndOfFrame         resumes routines waiting for the end of the frame.
//   OnComponentDisabled  ends the routines of that component.
//
// Design rule: no allocation per frame for running work beyond what callbacks do; ended work is
// compacted once per frame.
#pragma once

#include "platform/core/Scene.h"
#include "platform/tween/Routine.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class TweenService : public SceneModule {
public:
    explicit TweenService(Scene& scene);
    ~TweenService() override;

    void OnTimed() override;
    void OnEndOfFrame() override;
    void OnComponentDisabled(Component& component) override;

    // --- tweens
    TweenHandle Add(std::shared_ptr<Detail::TweenState> state);
    int Kill(const Object& target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;
    // Top-level tweens and delayed calls that have not ended (nested ones not counted).
    int ActiveTweenCount() const;

    // --- routines
    RoutineHandle StartRoutine(Component& owner, RoutineStep step);
    void StopRoutines(const Component& owner);
    int RunningRoutineCount() const;

    Scene& GetScene() const { return _scene; }
    // A deterministic stream for shakes, kept apart from the game's random numbers.
    uint32_t NextNoiseSeed() { return _noiseSeed = _noiseSeed * 1664525u + 1013904223u; }

private:
    void AdvanceTweens();
    void ResumeRoutines(bool endOfFrame);
    void Resume(Detail::RoutineState& routine);
    void SetWait(Detail::RoutineState& routine, const Wait& wait);

    Scene& _scene;
    std::vector<std::shared_ptr<Detail::TweenState>> _tweens;
    std::vector<std::shared_ptr<Detail::RoutineState>> _routines;
    bool _inEndOfFrame = false;
    uint32_t _noiseSeed = 0x5eed;
};

} // namespace Engine
