/*
 * Builds the frame data and UI geometry, then derives the statistics from those lists without
 * drawing. Render starts the totals afresh and RenderUi adds to them, so for one frame RenderUi
 * has to follow Render.
 */
#include "platform/render/NullRenderer.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"

namespace Engine {

// Draw calls, triangles and instances are added to what `s` already holds, while the renderer
// counts are overwritten, so the caller clears `s` first.
void CountFrame(const FrameData& f, RenderStats& s) {
    s.visibleRenderers = f.visibleRenderers;
    s.culledRenderers = f.culledRenderers;
    if (f.settings.sky) ++s.drawCalls;
    auto batches = [&](const std::vector<DrawBatch>& list, bool shadow) {
        for (const DrawBatch& b : list) {
            ++s.drawCalls;
            if (shadow) ++s.shadowDrawCalls;
            s.triangles += ShownTriangles(b, shadow ? f.shadowInstances : f.instances);
            // Counted from the view's lists only, so a part that also casts a shadow is not
            // counted twice.
            if (!shadow) s.instances += static_cast<int>(b.instanceCount);
            if (!shadow && b.material->transparent) {
                ++s.transparentDrawCalls;
                s.transparentParts += static_cast<int>(b.instanceCount);
            }
        }
    };
    // A reused shadow map costs nothing this frame, so its casters add neither a pass nor draws.
    if (f.light.shadows > 0 && !f.shadowCasters.empty() && !f.shadowReused) {
        ++s.shadowPasses;
        batches(f.shadowCasters, true);
    }
    batches(f.opaque, false);
    batches(f.transparent, false);
    if (!f.texts.empty()) ++s.drawCalls; // every world text shares one glyph atlas
    for (const ParticleSystem* p : f.particles) {
        ++s.drawCalls;
        // Each particle is a quad, hence two triangles: 80 particles add 160.
        s.triangles += p->ParticleCount() * 2;
    }
    for (const ParticleSystem* p : f.overlayParticles) {
        ++s.drawCalls;
        s.triangles += p->ParticleCount() * 2;
    }
}

void NullRenderer::Render(Scene& scene, int width, int height) {
    _stats = {};
    _builder.Build(scene, width, height, _frame);
    CountFrame(_frame, _stats);
    // The GL backend's edge filter: one full-screen triangle over a frame with a camera.
    if (_frame.hasCamera && QualitySettings::Current().edgeFilter && QualitySettings::AntiAliasing() == 0) {
        // Depends on the samples in force, not the level's own: at Medium with High's 4 samples
        // still applied, no pass is counted.
        ++_stats.postPasses;
        ++_stats.drawCalls;
        ++_stats.triangles;
    }
}

void NullRenderer::RenderUi(const UiDrawList& list, int, int) {
    BuildUiGeometry(list, _ui);
    for (const UiBatch& b : _ui.batches) {
        ++_stats.drawCalls;
        ++_stats.uiDrawCalls;
        _stats.triangles += static_cast<int>(b.indexCount / 3);
    }
}

} // namespace Engine
