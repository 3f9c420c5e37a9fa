// Preview: one look of a cup (a kind of glass with its dressings and liquid). A cup carries up to
// three looks, one shown; gates dress every look at once, so a look shown later already wears
// what the cup collected before. currentMoney is the look's value: its template value is the base
// value of this kind of cup, and each dressing and liquid layer adds to it.
//
// The liquid mesh has three blend shapes; weight 0 shows a layer. The first, second and third
// liquid gates reveal shapes 2, 1 and 0, each coloured through the glass's material slot for it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

#include <cstdint>
#include <memory>

namespace Engine {
class SkinnedMeshRenderer;
}

namespace Game {

class Glass;
class UpgradeComponent;

class Preview : public Engine::Component {
public:
    // --- set in the template
    Engine::Ref<UpgradeComponent> straw, lemon, ice, umbrella;
    Engine::Ref<Engine::SkinnedMeshRenderer> liquidRenderer;
    Engine::Ref<Glass> glass;

    // --- kept at run time (the template sets currentMoney)
    int32_t currentLiquidIndex = 0; // the next liquid layer to fill
    bool firstLiquidActive = false;
    bool secondLiquidActive = false;
    bool thirdLiquidActive = false;
    int32_t currentMoney = 0;

    void ActivateLemon();
    void ActivateIce();
    void ActivateStraw();
    void ActivateUmbrella();

    // True when the glass has a material slot for the next liquid layer; a liquid gate leaves a
    // look without one as it is.
    bool CanTakeLiquid() const;
    // Colours the next liquid layer's slot with `material`.
    void SetLiquidMat(const Engine::AssetRef<Engine::Material>& material);
    // Marks the next layer filled and fills the liquid.
    void SetLiquidBoolean();

    static void Reflect(Engine::TypeBuilder<Preview>& t);

private:
    void ActiveLiquid();
    // Eases blend shape `index` of the liquid to `targetWeight` over 0.5 s.
    void SmoothBlendShapeWeight(int index, float targetWeight);
    void ActivateDressing(const Engine::Ref<UpgradeComponent>& dressing, const char* field);
};

} // namespace Game
