// CountryButton: one choice of an icon or flag tab: the picture, a selection mark and the
// pressable area. Pressing it shows its own mark and tells the owning tab.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Game {

class CountryButton : public Engine::Component {
public:
    // Set by the owning tab.
    std::function<void(CountryButton&)> onSelected;
    Engine::Ref<Engine::SceneObject> selected;
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Button> button;
    int32_t index = 0;

    // Shows or hides the selection mark.
    void SetActive(bool isActive);
    void SetIcon(std::shared_ptr<Engine::Sprite> image);
    void SetIndex(int32_t value) { index = value; }
    std::shared_ptr<Engine::Sprite> Icon() const { return icon ? icon->GetSprite() : nullptr; }
    bool IsMarked() const { return selected && selected->ActiveSelf(); }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<CountryButton>& t);

private:
    void SelectCountry();
    Engine::Ref<Engine::UI::Button> _bound;
};

} // namespace Game
