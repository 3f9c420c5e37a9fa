// GlassStyle: restyles every cup with the cup style the player wears (Wardrobe). All cups share
// one glass material ("Materials/Glass"), so the style's colour, rim and highlight are copied into
// it and every cup, on the track or in the stack, changes at once; the free style brings back the
// glass as authored.
#pragma once

#include "game/economy/ShopCatalog.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

#include <memory>

namespace Game {

class GlassStyle : public Engine::Component {
public:
    Engine::AssetRef<ShopCatalog> catalog;
    Engine::AssetRef<Engine::Material> glass; // the cups' shared glass

    void Apply();
    // Copies what a glass looks like (colour, emission, rim, highlight, see-through) from one
    // material into another.
    static void CopyLook(const Engine::Material& from, Engine::Material& to);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<GlassStyle>& t);

private:
    std::shared_ptr<Engine::Material> _authored;
};

} // namespace Game
