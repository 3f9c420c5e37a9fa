// Gate: stands across the track and dresses every cup that passes through its trigger (in the
// stack or lying loose): a lemon, a straw, an umbrella or ice on every look, the next finer look,
// or a layer of liquid in the gate's colour. The gate keeps no memory of the cups it dressed.
//
// When the first cup of the stack passes, its panel flashes and its value label ("+$3") floats
// up and fades: the choice is made, and the label is out of the way of the stack's own label by
// the time the runner comes through.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace Engine {
class Collider;
class MeshRenderer;
class TextMesh;
} // namespace Engine

namespace Game {

class StackableItem;

class Gate : public Engine::Component {
public:
    enum class GateType { Lemon = 0, Straw = 1, Umbrella = 2, Ice = 3, ChangeCup = 4, Liquid = 5 };
    TR_NESTED_ENUM(GateType, {"Lemon", 0}, {"Straw", 1}, {"Umbrella", 2}, {"Ice", 3}, {"ChangeCup", 4},
                   {"Liquid", 5})

    GateType gateType = GateType::Lemon;
    Engine::AssetRef<Engine::Material> liquidMaterial;   // the colour a Liquid gate pours
    Engine::Ref<Engine::MeshRenderer> panel;             // flashes when the stack passes
    Engine::Ref<Engine::TextMesh> label;                 // the value, floats away when passed
    Engine::Color flashColor{0.55f, 0.55f, 0.55f, 1.0f}; // light added at the flash's peak
    float flashSeconds = 0.35f;

    bool Passed() const { return _passed; }

    // Dresses one cup, refreshes its value and the stack's total.
    void HandleGate(StackableItem& cup);

    void OnCreate() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Reflect(Engine::TypeBuilder<Gate>& t);

    // Stacked cups that reach the gate within this many seconds of the one before are one pass
    // of the stack, which sounds once.
    static constexpr double kPassGap = 0.5;

private:
    // The panel's flash and the label's exit, once per gate.
    void ShowPassed();
    // The gate's sound, once for each pass of the stack.
    void SoundPass();

    int _collectableItemLayer = -1;
    bool _passed = false;
    double _lastDressed = -1e9;
};

} // namespace Game
