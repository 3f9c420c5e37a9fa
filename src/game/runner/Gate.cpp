#include "game/runner/Gate.h"

#include "game/runner/Preview.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "game/runner/UpgradeComponent.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"

namespace Game {

void Gate::Reflect(Engine::TypeBuilder<Gate>& t) {
    t.Field("gateType", &Gate::gateType).Field("liquidMaterial", &Gate::liquidMaterial);
}

void Gate::OnCreate() {
    _collectableItemLayer = Engine::Layers::NameToLayer("CollectableItem");
}

void Gate::OnTriggerEnter(Engine::Collider& other) {
    Engine::SceneObject& object = other.GetObject();
    if (object.Layer() != _collectableItemLayer) return;
    if (StackableItem* cup = object.GetComponent<StackableItem>()) HandleGate(*cup);
}

void Gate::HandleGate(StackableItem& cup) {
    switch (gateType) {
    case GateType::Lemon:
        for (auto& look : cup.cupPreviews)
            if (look) look->ActivateLemon();
        break;
    case GateType::Straw:
        for (auto& look : cup.cupPreviews)
            if (look) look->ActivateStraw();
        break;
    case GateType::Umbrella:
        for (auto& look : cup.cupPreviews)
            if (look) look->ActivateUmbrella();
        break;
    case GateType::Ice:
        for (auto& look : cup.cupPreviews)
            if (look) look->ActivateIce();
        break;
    case GateType::ChangeCup:
        cup.ChangeCupPreview();
        break;
    case GateType::Liquid:
        // A look whose glass has no slot for another layer is full: it stays as it is.
        for (auto& look : cup.cupPreviews)
            if (look && look->CanTakeLiquid()) {
                look->SetLiquidMat(liquidMaterial);
                look->SetLiquidBoolean();
            }
        break;
    default:
        Engine::Log::Error("Gate: '" + GetObject().Path() + "' field gateType " +
                           std::to_string(static_cast<int>(gateType)) +
                           " is no gate type; the cup passes undressed");
        return;
    }
    cup.RefreshMoney();
    if (Stacker* stack = Stacker::Live(&cup.GetObject())) stack->GetTotalMoney();
}

} // namespace Game

TR_COMPONENT(Game::Gate, "Gate")
