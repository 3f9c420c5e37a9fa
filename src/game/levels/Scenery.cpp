/*
 * Copies the scene's own render settings and ground material at creation, then dresses the scene
 * from a theme on request. Each Apply first writes the copied settings back, so no colour of an
 * earlier theme lingers.
 */
#include "game/levels/Scenery.h"

#include "game/levels/SceneryTheme.h"

namespace Game {

void Scenery::Reflect(Engine::TypeBuilder<Scenery>& t) {
    t.Field("renderSettings", &Scenery::renderSettings).Field("ground", &Scenery::ground);
}

void Scenery::OnCreate() {
    if (renderSettings) _own = *renderSettings;
    if (ground && !ground->materials.empty()) _ownGround = ground->materials.front();
}

void Scenery::Apply(const SceneryTheme* theme) {
    _current = theme;
    if (Engine::RenderSettings* settings = renderSettings.Get()) {
        // The cast assigns only the data part of the component. Values a theme doesn't cover
        // return to the scene's own.
        static_cast<Engine::RenderSettingsData&>(*settings) = _own;
        if (theme) {
            settings->skyTop = theme->skyTop;
            settings->skyHorizon = theme->skyHorizon;
            settings->skyBottom = theme->skyBottom;
            settings->fogColor = theme->fogColor;
            settings->ambientSky = theme->ambientSky;
            settings->ambientGround = theme->ambientGround;
        }
    }
    if (Engine::MeshRenderer* renderer = ground.Get()) {
        // A theme without a ground material falls back to the scene's own.
        Engine::AssetRef<Engine::Material> material = theme && theme->ground ? theme->ground : _ownGround;
        if (material) renderer->SetSharedMaterials({material});
    }
}

} // namespace Game

TR_COMPONENT(Game::Scenery, "Scenery")
