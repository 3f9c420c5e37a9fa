/*
 * Keeps the body's authored first material at creation, then lets Apply choose between it and the
 * worn look's skin. Apply runs on enable and on each Wardrobe change until OnDisable removes the
 * listener.
 */
#include "game/runner/RunnerOutfit.h"

#include "game/economy/Wardrobe.h"
#include "platform/core/SceneObject.h"

namespace Game {

void RunnerOutfit::Reflect(Engine::TypeBuilder<RunnerOutfit>& t) {
    t.Field("catalog", &RunnerOutfit::catalog)
        .Field("body", &RunnerOutfit::body)
        .Field("hat", &RunnerOutfit::hat);
}

void RunnerOutfit::OnCreate() {
    if (body && body->MaterialCount() > 0) _authoredSkin = body->GetSharedMaterials()[0];
}

void RunnerOutfit::OnEnable() {
    Wardrobe::Changed().Add(this, [this] { Apply(); });
    Apply();
}

void RunnerOutfit::OnDisable() {
    Wardrobe::Changed().Remove(this);
}

void RunnerOutfit::Apply() {
    const ShopItem* look = catalog ? Wardrobe::Worn(*catalog, ShopItem::Kind::RunnerLook) : nullptr;
    if (Engine::MeshRenderer* renderer = body.Get()) {
        // Edits a local list, so the slots after the first go back unchanged.
        auto materials = renderer->GetSharedMaterials();
        if (materials.empty()) materials.resize(1);
        materials[0] = look && look->skin ? look->skin : _authoredSkin;
        renderer->SetSharedMaterials(std::move(materials));
    }
    if (Engine::MeshRenderer* renderer = hat.Get()) {
        // With no hat to wear, the old mesh stays on the renderer and its object is hidden.
        bool wearsHat = look && look->hat.Get();
        if (wearsHat) renderer->mesh = look->hat;
        renderer->GetObject().SetActive(wearsHat);
    }
}

} // namespace Game

TR_COMPONENT(Game::RunnerOutfit, "RunnerOutfit")
