// Scenery: the scene's surroundings as a level's theme dresses them. It sits with the
// environment (sky and fog settings, the ground) and takes a theme's colours and ground when a
// level with a theme is built; a level without one gets the scene's own look back.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"

namespace Game {

class SceneryTheme;

class Scenery : public Engine::Component {
public:
    // --- set in the scene
    Engine::Ref<Engine::RenderSettings> renderSettings;
    Engine::Ref<Engine::MeshRenderer> ground;

    // The theme's colours and ground; null restores the scene's own.
    void Apply(const SceneryTheme* theme);
    const SceneryTheme* Current() const { return _current; }

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<Scenery>& t);

private:
    Engine::RenderSettingsData _own;
    Engine::AssetRef<Engine::Material> _ownGround;
    const SceneryTheme* _current = nullptr;
};

} // namespace Game
