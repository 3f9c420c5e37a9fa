// GraphicQualityController: the player's graphics level (Low, Mid, High), chosen in the settings
// panel's drop-down, stored as "Quality" (Mid when absent) and announced on OnGraphicQualitySet,
// which the PerformanceController applies. The stored level is announced once at start; setting
// the drop-down to it then neither stores nor announces again.
//
// A first launch (no stored level) may step down once: the PerformanceController measures play
// and reports through Decide, which stores the result as if the player had chosen it. A run can
// fix its level (--quality, for tests, tools and screenshots): nothing is stored then and
// nothing steps down.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Dropdown.h"

#include <optional>

namespace Game {

enum class GraphicQuality : int32_t { Low = 0, Mid = 1, High = 2 };
TR_ENUM(GraphicQuality, {"Low", 0}, {"Mid", 1}, {"High", 2})

class GraphicQualityController : public Engine::Component {
public:
    static constexpr const char* QualityKey = "Quality";

    Engine::Ref<Engine::UI::Dropdown> dropdown;

    // The level in force.
    static GraphicQuality graphicQuality;
    static Engine::Event<GraphicQuality>& OnGraphicQualitySet();

    // Both store and announce the level (the drop-down calls the second form).
    void UpdateQuality(GraphicQuality qualityLevel);
    void UpdateQuality(int qualityLevel);
    // The automatic step-down's result, already applied by the performance controller: stored
    // and shown as the player's level. A level the player has chosen meanwhile wins (the result
    // is dropped).
    void Decide(GraphicQuality qualityLevel);

    // No level was stored when the controller started, and nothing fixes the run's level: the
    // first play may be measured to choose one.
    bool MayStepDown() const { return _mayStepDown; }

    // The run's level, fixed: applied at start, never stored, never stepped down.
    static void FixForRun(GraphicQuality qualityLevel);
    // No automatic step-down in this run (screenshots keep the level they start with).
    static void DisableStepDown();
    // The level a controller starts with: the run's fixed level, else the stored one (Mid when
    // none or no level is stored).
    static GraphicQuality StartLevel();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<GraphicQualityController>& t);

private:
    void Announce(GraphicQuality qualityLevel);

    bool _mayStepDown = false;
};

} // namespace Game
