/*
 * Joins the prefix and the given caption as they are, adding no space, and writes them to the Text
 * on the same object.
 */
#include "game/ui/CaptionLabel.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace Game {

void CaptionLabel::SetText(std::string_view text) {
    if (auto* label = GetObject().GetComponent<Engine::UI::Text>())
        label->SetText(prefix + std::string(text));
    else
        Engine::Log::Error(GetObject().Path() + ": CaptionLabel needs a Text on its object");
}

} // namespace Game

TR_COMPONENT(Game::CaptionLabel, "CaptionLabel")
