/*
 * Builds a hanging column of template clones under its own object, all turned as the finish is.
 */
#include "game/runner/MoneyCreator.h"

#include "game/runner/FinishController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Game {

void MoneyCreator::Reflect(Engine::TypeBuilder<MoneyCreator>& t) {
    t.Field("moneyTemplate", &MoneyCreator::moneyTemplate);
}

void MoneyCreator::SpawnObjects(int32_t amount, float spacing) {
    if (amount <= 0) return;
    // A missing template is logged and leaves the pile empty; the caller gets no other sign.
    if (!moneyTemplate || !moneyTemplate->Root()) {
        Engine::Log::Error(GetObject().Path() + ": MoneyCreator.moneyTemplate is missing; no money pile");
        return;
    }
    Engine::Quat noRotation = FinishFrame::Of(GetObject()).rotation;
    for (int32_t i = 0; i < amount; ++i) {
        Engine::Ref<Engine::SceneObject> bundle =
            GetScene().Instantiate(*moneyTemplate, GetObject().Position(), noRotation, nullptr);
        // A failed clone ends the pile early, and the bundles made so far stay.
        if (!bundle) return;
        bundle->SetParent(&GetObject(), true);
        // Set after parenting, since the offset is in this object's frame: with spacing 0.5 the
        // bundles sit at y 0, -0.5 and -1.
        bundle->SetLocalPosition(Engine::Vec3(0.0f, -static_cast<float>(i) * spacing, 0.0f));
    }
}

} // namespace Game

TR_COMPONENT(Game::MoneyCreator, "MoneyCreator")
