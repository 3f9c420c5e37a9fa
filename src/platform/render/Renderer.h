// Renderer: the interface the app's main loop draws through. Render() draws the scene through
// its main camera into a width x height viewport (pixels); RenderUi() then draws a 2D list over
// it in submission order. Stats count what the last frame cost.
//
// Backends: NullRenderer (headless: collects and counts, draws nothing, needs no GL) and the
// GLES 3 renderer in gl/ (created by the app host that owns the GL context).
#pragma once

#include <string_view>

namespace Engine {

class Scene;
class UiDrawList;

struct RenderStats {
    int drawCalls = 0;       // every draw call of the frame (3D, shadows, UI)
    int shadowDrawCalls = 0; // of which in the shadow pass
    int uiDrawCalls = 0;     // of which for the UI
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

protected:
    RenderStats _stats;
};

} // namespace Engine
