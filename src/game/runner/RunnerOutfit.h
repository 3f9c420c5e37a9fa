// RunnerOutfit: dresses the runner in the runner look the player wears (Wardrobe): the skin of
// its body and legs (the first material slot of the body's renderer) and the hat on its head. It
// follows every change of what is worn, so a look chosen in the menu shows on the runner there.
#pragma once

#include "game/economy/ShopCatalog.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshRenderer.h"

namespace Game {

class RunnerOutfit : public Engine::Component {
public:
    Engine::AssetRef<ShopCatalog> catalog;
    Engine::Ref<Engine::MeshRenderer> body;
    Engine::Ref<Engine::MeshRenderer> hat; // its object is shown only under a hat

    // Puts on what is worn now.
    void Apply();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Engine::TypeBuilder<RunnerOutfit>& t);

private:
    Engine::AssetRef<Engine::Material> _authoredSkin;
};

} // namespace Game
