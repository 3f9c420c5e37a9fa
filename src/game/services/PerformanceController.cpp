/*
 * Applies a graphics level to the light, camera, engine quality and physics, and measures play to
 * see whether the level can stay. Levels arrive through the OnGraphicQualitySet event and end in
 * SetQuality. While the quality controller allows a step-down, OnUpdate feeds Measure, which
 * collects frame times and passes its verdict to CheckPerformance. That reports to Decide, which
 * clears the permission and so ends the measuring.
 */
#include "game/services/PerformanceController.h"

#include "game/flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/QualitySettings.h"

#include <algorithm>

namespace Game {

void PerformanceController::Reflect(Engine::TypeBuilder<PerformanceController>& t) {
    t.Field("light", &PerformanceController::light)
        .Field("mainCamera", &PerformanceController::mainCamera)
        .Field("qualityController", &PerformanceController::qualityController);
}

const PerformanceController::Row& PerformanceController::RowOf(GraphicQuality level) {
    using S = Engine::Light::Shadows;
    static const Row rows[] = {
        {S::None, 100, 1, 3, 0.05f}, // Low
        {S::Hard, 150, 2, 6, 0.01f}, // Mid
        {S::Soft, 200, 3, 6, 0.01f}, // High
    };
    return rows[std::clamp(static_cast<int>(level), 0, 2)];
}

void PerformanceController::OnCreate() {
    GraphicQualityController::OnGraphicQualitySet().Add(this,
                                                        [this](GraphicQuality level) { SetQuality(level); });
}

void PerformanceController::OnDestroy() {
    GraphicQualityController::OnGraphicQualitySet().Remove(this);
}

void PerformanceController::SetQuality(GraphicQuality level) {
    const int index = static_cast<int>(level);
    // Needed ahead of RowOf, whose clamp would turn a 5 into the High row.
    if (index < 0 || index > 2) return; // any other value changes nothing
    const Row& row = RowOf(level);
    if (light) light->shadows = row.shadows;
    if (mainCamera) mainCamera->lens.farClipPlane = row.farClipPlane;
    Engine::QualitySettings::SetQualityLevel(row.engineQualityLevel, /*applyExpensiveChanges*/ false);
    Engine::Physics::SetDefaultSolverIterations(row.solverIterations);
    Engine::Physics::SetDefaultContactOffset(row.contactOffset);
}

void PerformanceController::CheckPerformance(bool isPassed) {
    // Low is applied here because Decide stores and shows the level without announcing it.
    if (!isPassed) SetQuality(GraphicQuality::Low);
    if (qualityController)
        qualityController->Decide(isPassed ? GraphicQualityController::graphicQuality : GraphicQuality::Low);
}

void PerformanceController::OnUpdate() {
    if (qualityController && qualityController->MayStepDown()) Measure();
}

void PerformanceController::Measure() {
    const Engine::Time& time = GetScene().GetTime();
    GameManager* manager = GameManager::Instance();
    if (!time.realClock || !manager || manager->CurrentGameState() != GameState::Gameplay) {
        // Only frames of play count, and each play starts with its warm-up again.
        _warmUp = 0;
        return;
    }
    if (_warmUp < kWarmUpFrames) {
        ++_warmUp;
        return;
    }
    if (_frameMs.empty()) _frameMs.reserve(kMeasuredFrames);
    // Seconds to milliseconds: 0.02 becomes 20.
    _frameMs.push_back(time.unscaledDeltaTime * 1000.0f);
    if (static_cast<int>(_frameMs.size()) < kMeasuredFrames) return;
    auto middle = _frameMs.begin() + static_cast<long>(_frameMs.size() / 2);
    // Reorders the samples only as far as the middle one needs, which does no harm as they are
    // cleared below. The median shrugs off single hitches: 16, 16, 17, 17 and 90 ms give 17, where
    // the average would be 31.2.
    std::nth_element(_frameMs.begin(), middle, _frameMs.end());
    const float median = *middle;
    // A median exactly at the threshold passes.
    const bool passed = median <= kThresholdMs;
    Engine::Log::Info("Graphics: the first play ran at a median " + std::to_string(median) + " ms a frame; " +
                      (passed ? "the level stays" : "stepping down to Low"));
    CheckPerformance(passed);
    _frameMs.clear();
}

} // namespace Game

TR_COMPONENT(Game::PerformanceController, "PerformanceController")
