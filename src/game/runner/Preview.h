// Preview: one look of a cup (a kind of glass with its dressings and liquid). A cup carries up to
// three looks, one shown; gates dress every look at once, so a look shown later already wears
// what the cup collected before. currentMoney is the look's value: its template value is the base
// value of this kind of cup, and each dressing and liquid layer adds to it.
//
// The liquid mesh has three blend shapes; weight 0 shows a layer. The first, second and third
// liquid gates reveal shapes 2, 1 and 0, each coloured through the glass's material slot for it.
//
// A look whose parts (glass, liquid, dressings) come from a template of their own (`parts`) is
// built only when it is first shown: until then it keeps what the gates did as data (dressings
// worn, liquid colours and layers) and reads prices from the template, and building it puts
// exactly that on. A cup therefore carries the objects of the one look it shows. A look whose
// parts are its own children (wired in the cup's template) works the same, built from the start.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
    // The look's parts, built under this object when it is first shown: children named Glass,
    // Liquid, Lemon, Straw, Umbrella and Ice (empty: the parts are already wired above).
    Engine::AssetRef<Engine::Template> parts;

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

    // Whether the parts wait for the look to be shown.
    bool IsBuilt() const { return !parts || _built; }

    enum class Dressing { Lemon, Straw, Umbrella, Ice, Count };
    // What the next gate of a dressing, or of liquid, would add to this look's value: the bot
    // weighs gates by it.
    int32_t DressingGain(Dressing d) const;
    int32_t LiquidGain() const;

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<Preview>& t);

private:
    static const char* DressingName(Dressing d);
    Engine::Ref<UpgradeComponent>& DressingRef(Dressing d);

    void ActiveLiquid();
    // Eases blend shape `index` of the liquid to `targetWeight` over 0.5 s.
    void SmoothBlendShapeWeight(int index, float targetWeight);
    void ActivateDressing(Dressing d);

    // --- the parts before they are built
    void Build();
    // A component on the parts template's root named `name` (null when there is none).
    template <class T>
    const T* TemplatePart(const char* name) const;
    const Glass* TheGlass() const;
    // The liquid's material slots and blend weights as they will be put on.
    void StartLiquidData();

    bool _built = false;
    std::array<bool, static_cast<size_t>(Dressing::Count)> _worn{};
    bool _liquidData = false;
    std::vector<Engine::AssetRef<Engine::Material>> _liquidMaterials;
    std::vector<float> _liquidWeights;
};

} // namespace Game
