// QualitySettings: the engine's graphics quality levels and the one in force. The game's three
// choices (Low, Mid, High) use levels 1, 2 and 3; level 0 is a floor for very slow devices.
// Each level caps the light's shadows and sets the 3D render scale, anti-aliasing (multisampled,
// or an edge filter over the finished 3D picture) and where the light is worked out. Switching
// without `applyExpensiveChanges` leaves the anti-aliasing as it was until the next switch
// that applies it (or ApplyPendingChanges, called by a host when it rebuilds its surfaces).
#pragma once

#include "platform/core/Event.h"

#include <string>
#include <vector>

namespace Engine {

class QualitySettings {
public:
    enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
    // Where the light is worked out: per pixel; specular and rim per vertex; all of it per vertex
    // (levels with shadows keep the sun's diffuse per pixel).
    enum class Lighting { PerPixel = 0, GlintsPerVertex = 1, PerVertex = 2 };

    struct Level {
        std::string name;
        ShadowQuality shadows = ShadowQuality::All;
        float renderScale = 1.0f; // share of the window's pixels the 3D pass draws
        int antiAliasing = 0;     // MSAA samples: 0, 2, 4
        int shadowResolution = 1024;
        float shadowDistance = 45; // world units from the camera that cast shadows
        Lighting lighting = Lighting::PerPixel;
        // Smooths the 3D picture's edges in one full-screen pass before the UI is drawn: far
        // cheaper than samples on a CPU rasteriser. Unused where the window has samples.
        bool edgeFilter = false;
        // Screen sizes are scaled by this before a mesh's level of detail is chosen: above 1
        // keeps the finer meshes further away.
        float lodBias = 1.0f;
    };

    static const std::vector<Level>& Levels();
    static int LevelCount() { return static_cast<int>(Levels().size()); }
    static int GetQualityLevel();
    // Out-of-range indices are clamped.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const Level& Current();
    // Samples in force (may lag the level, see above).
    static int AntiAliasing();
    static void ApplyPendingChanges();

    static Event<int>& OnLevelChanged();
    static constexpr int DefaultLevel = 2;
};

} // namespace Engine
