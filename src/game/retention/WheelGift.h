// WheelGift: the label of one sector of the wheel of fortune: the currency's icon and the amount.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>

namespace Game {

class WheelGift : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> amountText;

    // The icon keeps its aspect ratio; the amount is written in decimal.
    void SetData(std::shared_ptr<Engine::Sprite> iconSprite, int32_t giftAmount);

    static void Reflect(Engine::TypeBuilder<WheelGift>& t) {
        t.Field("icon", &WheelGift::icon).Field("amountText", &WheelGift::amountText);
    }
};

} // namespace Game
