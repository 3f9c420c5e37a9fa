#include "game/runner/Preview.h"

#include "game/runner/Glass.h"
#include "game/runner/UpgradeComponent.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

#include <string>

namespace Game {

namespace {
constexpr float LiquidGrowSeconds = 0.5f;
}

void Preview::Reflect(Engine::TypeBuilder<Preview>& t) {
    t.Field("straw", &Preview::straw)
        .Field("lemon", &Preview::lemon)
        .Field("ice", &Preview::ice)
        .Field("umbrella", &Preview::umbrella)
        .Field("liquidRenderer", &Preview::liquidRenderer)
        .Field("glass", &Preview::glass)
        .Field("currentMoney", &Preview::currentMoney)
        .Field("currentLiquidIndex", &Preview::currentLiquidIndex, Engine::NotSaved)
        .Field("firstLiquidActive", &Preview::firstLiquidActive, Engine::NotSaved)
        .Field("secondLiquidActive", &Preview::secondLiquidActive, Engine::NotSaved)
        .Field("thirdLiquidActive", &Preview::thirdLiquidActive, Engine::NotSaved)
        .Action("ActivateLemon", &Preview::ActivateLemon)
        .Action("ActivateIce", &Preview::ActivateIce)
        .Action("ActivateStraw", &Preview::ActivateStraw)
        .Action("ActivateUmbrella", &Preview::ActivateUmbrella);
}

// ---------------------------------------------------------------- dressings

void Preview::ActivateDressing(const Engine::Ref<UpgradeComponent>& dressing, const char* field) {
    if (UpgradeComponent* d = dressing.Get())
        d->Activate();
    else
        Engine::Log::Error("Preview: '" + GetObject().Path() + "' field " + field + " names no dressing");
}

void Preview::ActivateLemon() {
    ActivateDressing(lemon, "lemon");
}
void Preview::ActivateIce() {
    ActivateDressing(ice, "ice");
}
void Preview::ActivateStraw() {
    ActivateDressing(straw, "straw");
}
void Preview::ActivateUmbrella() {
    ActivateDressing(umbrella, "umbrella");
}

// ---------------------------------------------------------------- liquid

bool Preview::CanTakeLiquid() const {
    const Glass* g = glass.Get();
    return g && currentLiquidIndex >= 0 &&
           currentLiquidIndex < static_cast<int32_t>(g->materialIndexes.size());
}

void Preview::SetLiquidMat(const Engine::AssetRef<Engine::Material>& material) {
    if (!CanTakeLiquid()) return;
    Engine::SkinnedMeshRenderer* renderer = liquidRenderer.Get();
    if (!renderer) return; // a look without a liquid mesh still counts its layers
    int slot = glass->materialIndexes[currentLiquidIndex];
    if (slot < 0 || slot > 63) {
        Engine::Log::Error("Glass: '" + glass->GetObject().Path() + "' field materialIndexes[" +
                           std::to_string(currentLiquidIndex) + "] is " + std::to_string(slot) +
                           ", not a material slot; the layer keeps its colour");
        return;
    }
    std::vector<Engine::AssetRef<Engine::Material>> list = renderer->GetSharedMaterials();
    // Missing slots draw with the last material, so padding with it changes no other layer.
    if (static_cast<int>(list.size()) <= slot) {
        Engine::AssetRef<Engine::Material> last =
            list.empty() ? Engine::AssetRef<Engine::Material>{} : list.back();
        list.resize(slot + 1, last);
    }
    list[slot] = material;
    renderer->SetSharedMaterials(std::move(list));
}

void Preview::SetLiquidBoolean() {
    if (currentLiquidIndex == 0) firstLiquidActive = true;
    if (currentLiquidIndex == 1) secondLiquidActive = true;
    if (currentLiquidIndex == 2) thirdLiquidActive = true;
    ++currentLiquidIndex;
    ActiveLiquid();
}

void Preview::ActiveLiquid() {
    // The first layer stays filled, so this pays once per liquid gate.
    if (firstLiquidActive) {
        if (glass) currentMoney += glass->liquidPrice;
        SmoothBlendShapeWeight(2, 0.0f);
    }
    if (secondLiquidActive) SmoothBlendShapeWeight(1, 0.0f);
    if (thirdLiquidActive) SmoothBlendShapeWeight(0, 0.0f);
}

void Preview::SmoothBlendShapeWeight(int index, float targetWeight) {
    Engine::SkinnedMeshRenderer* renderer = liquidRenderer.Get();
    if (!renderer) return;
    const Engine::Mesh* mesh = renderer->GetMesh();
    if (!mesh || index >= mesh->BlendShapeCount()) {
        Engine::Log::Error("Preview: '" + GetObject().Path() + "' liquid mesh has no blend shape " +
                           std::to_string(index));
        return;
    }
    float from = renderer->GetBlendShapeWeight(index);
    Engine::Ref<Engine::SkinnedMeshRenderer> target(renderer);
    Engine::Tween::Value<float>(
        from, targetWeight, LiquidGrowSeconds,
        [target, index](float weight) {
            if (target) target->SetBlendShapeWeight(index, weight);
        },
        renderer)
        .SetEase(Engine::Ease::Linear);
}

} // namespace Game

TR_COMPONENT(Game::Preview, "Preview")
