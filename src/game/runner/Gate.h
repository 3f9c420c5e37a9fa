// Gate: stands across the track and dresses every cup that passes through its trigger (in the
// stack or lying loose): a lemon, a straw, an umbrella or ice on every look, the next finer look,
// or a layer of liquid in the gate's colour. The gate keeps no memory of the cups it dressed.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace Engine {
class Collider;
}

namespace Game {

class StackableItem;

class Gate : public Engine::Component {
public:
    enum class GateType { Lemon = 0, Straw = 1, Umbrella = 2, Ice = 3, ChangeCup = 4, Liquid = 5 };
    TR_NESTED_ENUM(GateType, {"Lemon", 0}, {"Straw", 1}, {"Umbrella", 2}, {"Ice", 3}, {"ChangeCup", 4},
                   {"Liquid", 5})

    GateType gateType = GateType::Lemon;
    Engine::AssetRef<Engine::Material> liquidMaterial; // the colour a Liquid gate pours

    // Dresses one cup, refreshes its value and the stack's total.
    void HandleGate(StackableItem& cup);

    void OnCreate() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Reflect(Engine::TypeBuilder<Gate>& t);

private:
    int _collectableItemLayer = -1;
};

} // namespace Game
