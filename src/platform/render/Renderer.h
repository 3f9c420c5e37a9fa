// Renderer: the interface the app's main loop draws through. Render() draws the scene through
// its main camera into a width x height viewport (pixels); RenderUi() then draws a 2D list over
// it in submission order. Stats count what the last frame cost.
//
// Backends: NullRenderer (headless: collects and counts, draws nothing, needs no GL) and the
// GLES 3 renderer in gl/ (created by the app host that owns the GL context).
#pragma once

#include "platform/core/FrameStats.h"

#include <string_view>

namespace Engine {

class Scene;
class UiDrawList;

struct RenderStats {
    int drawCalls = 0;            // every draw call of the frame (3D, shadows, UI)
    int shadowDrawCalls = 0;      // of which in the shadow pass
    int uiDrawCalls = 0;          // of which for the UI
    int transparentDrawCalls = 0; // of which for see-through parts
    int transparentParts = 0;     // see-through mesh parts drawn (a cup's glass is one)
    int shadowPasses = 0;         // shadow maps drawn (0 when the last one was reused)
    int postPasses = 0;           // full-screen passes over the 3D picture (the edge filter)
    int triangles = 0;
    int instances = 0; // mesh instances drawn (a batch of 300 cups counts 300)
    int visibleRenderers = 0;
    int culledRenderers = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual std::string_view Name() const = 0;
    virtual void Render(Scene& scene, int width, int height) = 0;
    virtual void RenderUi(const UiDrawList& list, int width, int height) = 0;
    const RenderStats& Stats() const { return _stats; }
    // Copies the last frame's counts into the frame statistics record.
    void PublishStats() const {
        FrameStats& f = FrameStats::Current();
        f.drawCalls = _stats.drawCalls;
        f.shadowDrawCalls = _stats.shadowDrawCalls;
        f.uiDrawCalls = _stats.uiDrawCalls;
        f.transparentDrawCalls = _stats.transparentDrawCalls;
        f.transparentParts = _stats.transparentParts;
        f.shadowPasses = _stats.shadowPasses;
        f.postPasses = _stats.postPasses;
        f.triangles = _stats.triangles;
        f.instances = _stats.instances;
        f.visibleRenderers = _stats.visibleRenderers;
        f.culledRenderers = _stats.culledRenderers;
    }

protected:
    RenderStats _stats;
};

} // namespace Engine
