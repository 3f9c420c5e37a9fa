// CustomizationPanelSubBase: one tab of the player customization screen (name, icon or flag);
// only its `content` is switched when tabs change.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace Game {

class CustomizationPanelSubBase : public Engine::Component {
public:
    Engine::Ref<Engine::UI::RectTransform> content;

    void Activate();
    void DeActivate();

    static void Reflect(Engine::TypeBuilder<CustomizationPanelSubBase>& t);
};

} // namespace Game
