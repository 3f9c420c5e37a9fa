// Dropdown: a choice from a list of options. The caption shows the chosen option; a press opens
// the list (rows made in code under the drop-down, drawn on top of its canvas), a press on a row
// chooses it and closes the list, a press elsewhere closes it. SetValueWithoutNotify changes the
// choice without raising onValueChanged.
#pragma once

#include "platform/core/Event.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace Engine::UI {

class Image;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        AssetRef<Sprite> image;
        static void Reflect(TypeBuilder<OptionData>& t);
    };

    std::vector<OptionData> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    // Height of one row of the open list, canvas units.
    float itemHeight = 140;
    Event<int> onValueChanged;

    int Value() const { return _value; }
    // Clamped to the options; raises onValueChanged when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    bool IsExpanded() const { return static_cast<bool>(_list); }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Dropdown>& t);

private:
    void Set(int v, bool notify);
    int _value = 0;
    Ref<SceneObject> _list;
};

} // namespace Engine::UI
