/*
 * Changes cups that cross a gate and plays the gate's reaction to the stack. A trigger contact is
 * filtered by layer, then HandleGate alters the cup's looks by gate type, refreshes its value and
 * asks the live stack for its total. Loose cups stop there; a stacked cup also drives the sound,
 * and the first one starts the panel flash and the label's exit, which run on as tweens.
 */
#include "game/runner/Gate.h"

#include "game/runner/Preview.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "game/runner/UpgradeComponent.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Tween.h"

namespace Game {

void Gate::Reflect(Engine::TypeBuilder<Gate>& t) {
    t.Field("gateType", &Gate::gateType)
        .Field("liquidMaterial", &Gate::liquidMaterial)
        .Field("panel", &Gate::panel)
        .Field("label", &Gate::label)
        .Field("flashColor", &Gate::flashColor)
        .Field("flashSeconds", &Gate::flashSeconds);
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
        // An unknown type leaves before the value refresh, so the cup, the total and the gate's
        // passed state stay untouched.
        Engine::Log::Error("Gate: '" + GetObject().Path() + "' field gateType " +
                           std::to_string(static_cast<int>(gateType)) +
                           " is no gate type; the cup passes undressed");
        return;
    }
    // The cup's own value is brought up to date before the stack's total is asked for.
    cup.RefreshMoney();
    if (Stacker* stack = Stacker::Live(&cup.GetObject())) {
        stack->GetTotalMoney();
        // A negative index means the cup is not in the stack: it has been dressed, but it neither
        // flashes the gate nor sounds it.
        if (stack->GetStackIndex(cup) >= 0) {
            if (!_passed) ShowPassed();
            SoundPass();
        }
    }
}

void Gate::SoundPass() {
    const double now = GetScene().GetTime().time;
    if (now - _lastDressed > kPassGap) AudioRequest::RequestAudio(AudioType::GatePassed);
    // Updated even when no sound plays, so the gap runs from the previous cup, not the last sound.
    // Cups at 10.0, 10.3 and 10.7 seconds sound once; one at 11.3 sounds again. The far negative
    // start value lets the first cup sound.
    _lastDressed = now;
}

void Gate::ShowPassed() {
    // Set before the tweens start; HandleGate reads it so that later cups do not restart them.
    _passed = true;
    if (Engine::MeshRenderer* renderer = panel.Get(); renderer && renderer->MaterialCount() > 0) {
        // An own copy of the panel's material, so only this gate flashes; the shared one comes
        // back after it.
        Engine::AssetRef<Engine::Material> shared = renderer->GetSharedMaterials()[0];
        std::shared_ptr<Engine::Material> flash =
            shared ? shared->Clone() : Engine::Material::Default()->Clone();
        Engine::Color base = flash->emission;
        Engine::Ref<Engine::MeshRenderer> target(renderer);
        renderer->SetMaterial(0, flash);
        // The factor runs from 1 to 0, so the flash starts at its peak and fades to the material's
        // own emission: from base 0.1 and peak 0.55, a factor of 0.5 gives 0.325.
        Engine::Tween::Value(
            1.0f, 0.0f, flashSeconds,
            [flash, base, peak = flashColor](float k) {
                flash->emission = base + (peak - base) * k;
                flash->emission.a = 1.0f;
                flash->MarkChanged();
            },
            renderer)
            .SetEase(Engine::Ease::OutQuad)
            .OnComplete([target, shared] {
                if (target) {
                    // The list is read afresh and only slot 0 is put back, so the panel's other
                    // materials stay as they are at that moment.
                    auto materials = target->GetSharedMaterials();
                    materials[0] = shared;
                    target->SetSharedMaterials(std::move(materials));
                }
            });
    }
    if (Engine::TextMesh* text = label.Get()) {
        Engine::SceneObject& object = text->GetObject();
        Engine::Tween::MoveLocalY(object, object.LocalPosition().y + 1.6f, 0.6f)
            .SetEase(Engine::Ease::OutCubic);
        Engine::Tween::PunchScale(object, Engine::Vec3(0.4f), 0.3f, 2, 1.0f);
        Engine::Ref<Engine::SceneObject> labelObject(object);
        // The fade waits 0.3 seconds and lasts 0.35, so the label is gone at 0.65 seconds, just
        // after its 0.6 second rise ends.
        Engine::Tween::To(
            *text, [](Engine::TextMesh& l) { return l.color.a; },
            [](Engine::TextMesh& l, float a) {
                // Text and outline share one alpha, or the outline would remain visible after the
                // letters had faded.
                l.color.a = a;
                l.outlineColor.a = a;
            },
            0.0f, 0.35f)
            .SetDelay(0.3f)
            .OnComplete([labelObject] {
                if (labelObject) labelObject->SetActive(false);
            });
    }
}

} // namespace Game

TR_COMPONENT(Game::Gate, "Gate")
