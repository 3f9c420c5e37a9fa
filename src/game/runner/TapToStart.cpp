/*
 * Turns a pointer press into a start request; without a GameManager the press does nothing.
 */
#include "game/runner/TapToStart.h"

#include "game/flow/GameManager.h"

namespace Game {

void TapToStart::OnPointerDown(Engine::UI::PointerEventData&) {
    if (GameManager* manager = GameManager::Instance()) manager->CheckConnectionAndStartGameplay();
}

} // namespace Game

TR_COMPONENT(Game::TapToStart, "TapToStart")
