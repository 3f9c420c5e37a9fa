// ExtensionMethod: the click-sound hook. Buttons registered here announce every click on one
// static event, which the sound controller turns into the button-click sound.
#pragma once

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace Game {

class ExtensionMethod {
public:
    static Engine::Event<>& OnButtonClicked();

    // Adds a click listener to `button` that raises OnButtonClicked. Each call adds one more:
    // a button registered twice announces each click twice.
    static void PlayButtonClickSound(Engine::UI::Button& button);
};

} // namespace Game
