/*
 * Holds one line of filtered text and ties its focus to the keyboard events. Typed, deleted and
 * assigned text goes through Set, which filters it, stores it, refreshes the label and then raises
 * onValueChanged if asked. Focus goes through the scene's UiSystem: OnSelect requests the
 * keyboard, and OnDeselect closes it and raises onEndEdit. The label is rebuilt from the stored
 * text, so the caret never becomes part of the value.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/render/Font.h"
#include "platform/ui/KeyboardFeed.h"
#include "platform/ui/UiSystem.h"

namespace Engine::UI {

TR_COMPONENT(Engine::UI::InputField, "InputField")

void InputField::Reflect(TypeBuilder<InputField>& t) {
    t.Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("text", &InputField::_text);
}

namespace {

// Expects a codepoint up to 0x10FFFF, which Filter ensures. The first byte carries the length and
// top bits, later bytes six bits apiece: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsAsciiLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The count covers accepted characters, so a minus may follow rejected ones: as IntegerNumber,
// "a-5" gives "-5" and "5-3" gives "53".
std::string InputField::Filter(std::string_view utf8) const {
    std::string out;
    int count = 0;
    for (uint32_t cp : Font::DecodeUtf8(utf8)) {
        // One line of text: control characters (newlines included) and broken bytes never enter.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            continue;
        switch (contentType) {
        case ContentType::IntegerNumber:
            if (!(IsDigit(cp) || (cp == '-' && count == 0))) continue;
            break;
        case ContentType::Alphanumeric:
            if (!(IsDigit(cp) || IsAsciiLetter(cp))) continue;
            break;
        case ContentType::Name:
            if (!(cp >= 0x80 || IsAsciiLetter(cp) || IsDigit(cp) || cp == ' ' || cp == '-' || cp == '\'' ||
                  cp == '.' || cp == '_'))
                continue;
            break;
        case ContentType::Standard:
            break;
        }
        // Tested after the type check, so refused characters use up none of the limit: "12a34" as
        // IntegerNumber with limit 3 gives "123".
        if (characterLimit > 0 && count >= characterLimit) break;
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

void InputField::Set(std::string value, bool notify) {
    std::string filtered = Filter(value);
    // Compares filtered text, so typing a refused character or one past the limit raises nothing.
    bool changed = filtered != _text;
    _text = std::move(filtered);
    UpdateLabel();
    if (changed && notify) onValueChanged.Invoke(_text);
}

void InputField::SetText(std::string value) {
    Set(std::move(value), true);
}

void InputField::SetTextWithoutNotify(std::string value) {
    Set(std::move(value), false);
}

void InputField::AppendText(std::string_view utf8) {
    if (!IsInteractable()) return;
    Set(_text + std::string(utf8), true);
}

void InputField::Backspace() {
    if (!IsInteractable() || _text.empty()) return;
    // Drop the last codepoint: its continuation bytes first.
    size_t end = _text.size();
    while (end > 0 && (static_cast<unsigned char>(_text[end - 1]) & 0xC0) == 0x80)
        --end;
    // Now the lead byte goes: "aé" is three bytes, the loop stops at 2 and this leaves 1, the "a".
    if (end > 0) --end;
    Set(_text.substr(0, end), true);
}

void InputField::Submit() {
    DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !HasScene()) return;
    UiSystem& ui = UiSystem::Of(GetScene());
    // The UI system can already hold this object while _selected is unset; OnSelect is then called
    // directly to bring the two in line.
    if (ui.Selected() == &GetObject()) {
        if (!_selected) OnSelect();
        return;
    }
    ui.SetSelected(&GetObject());
}

void InputField::DeactivateInputField() {
    if (!HasScene()) return;
    UiSystem& ui = UiSystem::Of(GetScene());
    if (ui.Selected() == &GetObject())
        ui.SetSelected(nullptr);
    else if (_selected)
        OnDeselect();
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    Selectable::OnSelect();
    UpdateLabel();
    KeyboardFeed::OnKeyboardRequested().Invoke(_text);
}

void InputField::OnDeselect() {
    // Read before the base call, which may clear it, so a field without focus raises neither
    // event.
    bool was = _selected;
    Selectable::OnDeselect();
    UpdateLabel();
    if (was) {
        KeyboardFeed::OnKeyboardClosed().Invoke();
        onEndEdit.Invoke(_text);
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnLateUpdate() {
    Selectable::OnLateUpdate();
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) {
        // A caret while focused, blinking on real time.
        bool caret = false;
        // Half a second on, half off: 1.2 s gives 2, even, so the caret shows; 1.7 s gives 3 and
        // hides it.
        if (_selected && HasScene())
            caret = static_cast<int64_t>(GetScene().GetTime().realtimeSinceStartup * 2) % 2 == 0;
        std::string shown = caret ? _text + "|" : _text;
        label->SetText(std::move(shown));
    }
    if (Graphic* hint = placeholder.Get()) {
        bool show = _text.empty();
        // OnLateUpdate comes here repeatedly, so the hint is switched only when its state differs.
        if (hint->IsEnabled() != show) hint->SetEnabled(show);
    }
}

} // namespace Engine::UI
