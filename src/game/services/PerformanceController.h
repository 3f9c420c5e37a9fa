// PerformanceController: applies a graphics level to the scene. Each level is one row: the main
// light's shadows, the main virtual camera's far clipping plane, the engine's quality level (its
// shadow map, render scale and anti-aliasing; switched without the expensive changes) and the
// physics defaults for new bodies (our triggers have no solver, so these change nothing in play).
//
// On a first launch it measures the frame clock over the first seconds of play at Mid and steps
// down to Low when the median frame interval is above kThresholdMs (the device cannot hold
// 60 fps); the result is stored as the player's level, once. Fixed-step runs (headless, tests)
// never measure.
#pragma once

#include "game/services/GraphicQualityController.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Lighting.h"

#include <vector>

namespace Game {

class PerformanceController : public Engine::Component {
public:
    Engine::Ref<Engine::Light> light;
    Engine::Ref<Engine::VirtualCamera> mainCamera;
    // Where a first launch's measured level is stored and shown.
    Engine::Ref<GraphicQualityController> qualityController;

    // 54 fps: a 60 Hz display that keeps up shows 16.7 ms; one that misses frames 25-33 ms.
    static constexpr float kThresholdMs = 18.5f;
    // Play frames skipped first (the level's first moments, the camera's blend), then measured.
    static constexpr int kWarmUpFrames = 60;
    static constexpr int kMeasuredFrames = 180;

    struct Row {
        Engine::Light::Shadows shadows;
        float farClipPlane;
        int engineQualityLevel;
        int solverIterations;
        float contactOffset;
    };
    static const Row& RowOf(GraphicQuality level);

    void SetQuality(GraphicQuality level);
    // The first launch's measurement: a failed one applies the Low row; the result is stored.
    void CheckPerformance(bool isPassed);

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<PerformanceController>& t);

private:
    void Measure();

    int _warmUp = 0;
    std::vector<float> _frameMs;
};

} // namespace Game
