/*
 * Keeps one process-wide state, the current level and the samples in force, over a fixed table of
 * levels. The samples are stored apart from the level so that they can lag behind it until a
 * switch or ApplyPendingChanges copies them over.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Statics.h"

#include <algorithm>

namespace Engine {

namespace {
struct QualityState {
    int level = QualitySettings::DefaultLevel;
    int antiAliasing = 0;
    bool initialised = false;
};
QualityState& State() {
    static QualityState s;
    // Fills in the samples on first use and again after a static reset, which puts back a state
    // with this flag off.
    if (!s.initialised) {
        s.initialised = true;
        s.antiAliasing = QualitySettings::Levels()[s.level].antiAliasing;
    }
    return s;
}
} // namespace

TR_STATIC_RESET([] {
    State() = QualityState{};
    QualitySettings::OnLevelChanged().Clear();
});

const std::vector<QualitySettings::Level>& QualitySettings::Levels() {
    // Entries are filled by position, so they must follow the field order of Level, and their
    // order is the level index.
    static const std::vector<Level> levels = {
        {"Very Low", ShadowQuality::Disable, 0.6f, 0, 512, 30, Lighting::PerVertex, false, 0.6f},
        {"Low", ShadowQuality::Disable, 0.8f, 0, 512, 30, Lighting::PerVertex, false, 0.8f},
        // Shadows fade out where the fog starts, so a tighter range buys sharper texels. The edge
        // filter instead of samples: on a CPU rasteriser four samples cost more than the rest of
        // the frame.
        {"Medium", ShadowQuality::HardOnly, 1.0f, 0, 2048, 36, Lighting::GlintsPerVertex, true, 1.0f},
        {"High", ShadowQuality::All, 1.0f, 4, 2048, 48, Lighting::PerPixel, false, 1.5f},
    };
    return levels;
}

int QualitySettings::GetQualityLevel() {
    return State().level;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    auto& s = State();
    int clamped = std::clamp(index, 0, LevelCount() - 1);
    // Compared before the level is overwritten. Asking for the current level again can still apply
    // its samples, but raises no event.
    bool changed = clamped != s.level;
    s.level = clamped;
    if (applyExpensiveChanges) s.antiAliasing = Levels()[clamped].antiAliasing;
    // Raised last, so listeners that read Current or AntiAliasing see the new values. An index of
    // 7 reaches them as 3.
    if (changed) OnLevelChanged().Invoke(clamped);
}

const QualitySettings::Level& QualitySettings::Current() {
    return Levels()[State().level];
}

int QualitySettings::AntiAliasing() {
    return State().antiAliasing;
}

void QualitySettings::ApplyPendingChanges() {
    State().antiAliasing = Current().antiAliasing;
}

Event<int>& QualitySettings::OnLevelChanged() {
    static Event<int> e;
    return e;
}

} // namespace Engine
