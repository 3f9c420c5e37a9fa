/*
 * Fills a wheel label with its sprite and amount; unset references are skipped, and a null sprite
 * leaves the present one.
 */
#include "game/retention/WheelGift.h"

#include <string>

namespace Game {

void WheelGift::SetData(std::shared_ptr<Engine::Sprite> iconSprite, int32_t giftAmount) {
    if (icon) {
        if (iconSprite) icon->SetSprite(std::move(iconSprite));
        icon->preserveAspect = true;
    }
    if (amountText) amountText->SetText(std::to_string(giftAmount));
}

} // namespace Game

TR_COMPONENT(Game::WheelGift, "WheelGift")
