/*
 * Chooses the graphics level at creation, stores the player's changes and tells listeners about
 * them. OnCreate takes the level from StartLevel and announces it; the drop-down leads through
 * UpdateQuality, which stores and announces. Decide is the separate way in for a measured result
 * and works only while _mayStepDown is set, a flag that either way clears.
 */
#include "game/services/GraphicQualityController.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>

namespace Game {

GraphicQuality GraphicQualityController::graphicQuality = GraphicQuality::Mid;

namespace {
struct RunSettings {
    std::optional<GraphicQuality> fixed;
    bool stepDown = true;
};
RunSettings& Run() {
    static RunSettings run;
    return run;
}
} // namespace

// Puts the level, the listeners and the run's settings back to their initial state together, so a
// fixed level does not carry over.
TR_STATIC_RESET([] {
    GraphicQualityController::graphicQuality = GraphicQuality::Mid;
    GraphicQualityController::OnGraphicQualitySet().Clear();
    Run() = RunSettings{};
})

Engine::Event<GraphicQuality>& GraphicQualityController::OnGraphicQualitySet() {
    static Engine::Event<GraphicQuality> event;
    return event;
}

void GraphicQualityController::Reflect(Engine::TypeBuilder<GraphicQualityController>& t) {
    t.Field("dropdown", &GraphicQualityController::dropdown);
}

void GraphicQualityController::FixForRun(GraphicQuality qualityLevel) {
    Run().fixed = qualityLevel;
}

void GraphicQualityController::DisableStepDown() {
    Run().stepDown = false;
}

GraphicQuality GraphicQualityController::StartLevel() {
    if (Run().fixed) return *Run().fixed;
    int q = Engine::PreferenceStore::Current().GetInt(QualityKey, static_cast<int>(GraphicQuality::Mid));
    return q < 0 || q > 2 ? GraphicQuality::Mid : static_cast<GraphicQuality>(q);
}

void GraphicQualityController::OnCreate() {
    if (dropdown) dropdown->onValueChanged.Add(this, [this](int index) { UpdateQuality(index); });
    auto& store = Engine::PreferenceStore::Current();
    const bool stored = store.HasKey(QualityKey);
    if (int q = store.GetInt(QualityKey, static_cast<int>(GraphicQuality::Mid)); q < 0 || q > 2)
        Engine::Log::Warning("Stored \"Quality\" " + std::to_string(q) + " is no graphics level; using Mid");
    // A stored number out of range still counts as stored: the level is Mid, but no step-down
    // follows.
    _mayStepDown = !stored && !Run().fixed && Run().stepDown;
    const GraphicQuality level = StartLevel();
    // A notifying set would go through UpdateQuality, storing a level the player never picked and
    // ending the step-down.
    if (dropdown) dropdown->SetValueWithoutNotify(static_cast<int>(level));
    // Reaches only listeners already subscribed, so they must be added before this runs.
    Announce(level);
}

void GraphicQualityController::OnDestroy() {
    if (dropdown) dropdown->onValueChanged.Remove(this);
}

void GraphicQualityController::Announce(GraphicQuality qualityLevel) {
    graphicQuality = qualityLevel;
    OnGraphicQualitySet().Invoke(qualityLevel);
}

void GraphicQualityController::UpdateQuality(GraphicQuality qualityLevel) {
    // The player's own choice: never stepped down afterwards.
    _mayStepDown = false;
    Engine::PreferenceStore::Current().SetInt(QualityKey, static_cast<int>(qualityLevel));
    Announce(qualityLevel);
}

void GraphicQualityController::UpdateQuality(int qualityLevel) {
    // Indexes beyond the levels go to the nearest one: 7 becomes High, -1 becomes Low.
    UpdateQuality(static_cast<GraphicQuality>(std::clamp(qualityLevel, 0, 2)));
}

void GraphicQualityController::Decide(GraphicQuality qualityLevel) {
    if (!_mayStepDown) return;
    _mayStepDown = false;
    Engine::PreferenceStore::Current().SetInt(QualityKey, static_cast<int>(qualityLevel));
    if (dropdown) dropdown->SetValueWithoutNotify(static_cast<int>(qualityLevel));
    // Set without the event, because the caller has already applied the level.
    graphicQuality = qualityLevel;
}

} // namespace Game

TR_COMPONENT(Game::GraphicQualityController, "GraphicQualityController")
