// InputField: one line of text typed by the player. A press selects it; while selected it
// takes text and keys from the keyboard feed (KeyboardFeed.h: desktop keys now, the browser's
// on-screen keyboard through the same feed), raising onValueChanged on every edit and
// onEndEdit when Enter is pressed or it loses the selection. The text is drawn by
// `textComponent`; `placeholder` shows while the text is empty.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>

namespace Engine::UI {

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber, Alphanumeric, Name };
    TR_NESTED_ENUM(ContentType, {"Standard", 0}, {"IntegerNumber", 1}, {"Alphanumeric", 2}, {"Name", 3})

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    // In characters (codepoints); 0 is no limit.
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return _text; }
    // Applies the limit and content type; raises onValueChanged when the text changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    bool IsFocused() const { return _selected; }
    // Selects the field and asks for the on-screen keyboard (where the platform has one).
    void ActivateInputField();
    void DeactivateInputField();

    // Keyboard input while focused (the UI module forwards the feed here).
    void AppendText(std::string_view utf8);
    void Backspace();
    void Submit();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnEnable() override;
    void OnLateUpdate() override;

    static void Reflect(TypeBuilder<InputField>& t);

private:
    std::string Filter(std::string_view utf8) const;
    void Set(std::string value, bool notify);
    void UpdateLabel();
    std::string _text;
};

} // namespace Engine::UI
