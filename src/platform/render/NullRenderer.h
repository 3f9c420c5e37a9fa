// NullRenderer: the headless backend. It collects each frame exactly as the GL backend does
// (culling, batching, UI geometry) and counts what would be drawn, but touches no GPU.
#pragma once

#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiDrawList.h"

namespace Engine {

class NullRenderer : public Renderer {
public:
    std::string_view Name() const override { return "null"; }
    void Render(Scene& scene, int width, int height) override;
    void RenderUi(const UiDrawList& list, int width, int height) override;

    const FrameData& LastFrame() const { return _frame; }
    const UiGeometry& LastUi() const { return _ui; }

private:
    FrameBuilder _builder;
    FrameData _frame;
    UiGeometry _ui;
};

// Counts the draw calls and triangles a frame makes, the way the GL backend issues them.
void CountFrame(const FrameData& frame, RenderStats& stats);

} // namespace Engine
