// TapToStart: the full-screen touch area that starts a level. A press anywhere on it (a
// transparent image that catches the pointer) asks the state machine to start play, through
// the same network check as the start button.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerEvents.h"

namespace Game {

class TapToStart : public Engine::Component, public Engine::UI::IPointerDownHandler {
public:
    void OnPointerDown(Engine::UI::PointerEventData& data) override;

    static void Reflect(Engine::TypeBuilder<TapToStart>&) {}
};

} // namespace Game
