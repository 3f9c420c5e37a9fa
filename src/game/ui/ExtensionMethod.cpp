/*
 * Funnels the clicks of registered buttons into one shared event, created on first use and emptied
 * on a static reset.
 */
#include "game/ui/ExtensionMethod.h"

#include "platform/core/Statics.h"

namespace Game {

Engine::Event<>& ExtensionMethod::OnButtonClicked() {
    static Engine::Event<> event;
    return event;
}
TR_STATIC_RESET([] { ExtensionMethod::OnButtonClicked().Clear(); })

void ExtensionMethod::PlayButtonClickSound(Engine::UI::Button& button) {
    button.onClick.Add([] { OnButtonClicked().Invoke(); });
}

} // namespace Game
