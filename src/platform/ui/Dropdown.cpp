/*
 * Implements a dropdown: a caption showing the chosen option and a list of rows that exists only
 * while it is open. Changes through the setters pass through Set, which bounds the index,
 * refreshes the caption and then notifies. Show builds the list below the root canvas rather than
 * below the dropdown, so the list does not share the dropdown's lifetime and Hide has to remove it
 * on selection, disabling and destruction.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Dropdown, "Dropdown")

void Dropdown::OptionData::Reflect(TypeBuilder<OptionData>& t) {
    t.Field("text", &OptionData::text).Field("image", &OptionData::image);
}

// The value field is bound directly to _value, past the bounds check in Set, which is why
// RefreshShownValue checks the range itself.
void Dropdown::Reflect(TypeBuilder<Dropdown>& t) {
    t.Base<Selectable>()
        .Field("options", &Dropdown::options)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("value", &Dropdown::_value);
}

void Dropdown::Set(int v, bool notify) {
    int count = static_cast<int>(options.size());
    // With three options a request for 5 becomes 2; an empty list gives 0.
    v = count == 0 ? 0 : std::clamp(v, 0, count - 1);
    bool changed = v != _value;
    _value = v;
    // Runs even when the index is unchanged, as the option's text or image may have been edited.
    // Listeners are called last, so they see the new value and caption.
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Dropdown::SetValue(int v) {
    Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

// The chosen index stays as it is, so filling an empty dropdown shows its first option without a
// notification.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        options.push_back(OptionData{t, {}});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // An index outside the options, as with an empty list, gives a blank caption and a disabled
    // image.
    const OptionData* o =
        _value >= 0 && _value < static_cast<int>(options.size()) ? &options[_value] : nullptr;
    if (Text* t = captionText.Get()) t->SetText(o ? o->text : std::string());
    if (Image* i = captionImage.Get()) {
        i->SetSprite(o ? o->image.asset : nullptr);
        i->SetEnabled(o && o->image.asset);
    }
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || !HasScene()) return;
    Canvas* canvas = GetObject().GetComponentInParent<Canvas>();
    RectTransform* own = GetObject().GetComponent<RectTransform>();
    if (!canvas || !own) return;
    SceneObject& root = canvas->RootCanvas().GetObject();
    RectTransform* rootRect = root.GetComponent<RectTransform>();
    if (!rootRect) return;

    // The list lives at the end of the root canvas so it draws over everything of that canvas;
    // a transparent cover under it closes it on a press elsewhere.
    RectTransform& list = UiFactory::CreateStretched(root, "Dropdown List");
    Image& cover = list.GetObject().AddComponent<Image>();
    cover.color = Color(0, 0, 0, 0);
    list.GetObject().AddComponent<PointerEvents>().onClick.Add(this,
                                                               [this](const PointerEventData&) { Hide(); });
    _list = Ref<SceneObject>(&list.GetObject());

    auto corners = own->WorldCorners(); // bottom-left, top-left, top-right, bottom-right
    Vec2 topLeft, topRight;
    // The list hangs from the dropdown's bottom edge, so its bottom corners become the panel's top
    // corners. Converting them into the list's space turns screen pixels into canvas units.
    Points::ScreenToLocalPointInRectangle(list, Vec2(corners[0]), canvas->ConversionCamera(), topLeft);
    Points::ScreenToLocalPointInRectangle(list, Vec2(corners[3]), canvas->ConversionCamera(), topRight);
    float width = std::max(topRight.x - topLeft.x, 1.0f);
    float rows = static_cast<float>(options.size());
    // Rows are buttons, never shorter than a thumb.
    float itemHeight =
        std::isfinite(this->itemHeight) ? std::max(this->itemHeight, Style::MinButtonHeight + 8) : 148.0f;
    // The extra 20 is a margin of 10 above and below the rows: three rows of 148 make a panel 464
    // high.
    Image& panel = UiFactory::CreatePanel(list.GetObject(), "Panel", {width, itemHeight * rows + 20},
                                          Style::PanelColor, 24);
    RectTransform* panelRect = panel.GetRectTransform();
    panelRect->SetPivot({0, 1});
    panelRect->SetAnchoredPosition(topLeft);
    for (size_t i = 0; i < options.size(); ++i) {
        bool chosen = static_cast<int>(i) == _value;
        Button& row = UiFactory::CreateButton(panel.GetObject(), "Item " + std::to_string(i), options[i].text,
                                              {width - 20, itemHeight - 8},
                                              chosen ? Style::PanelTint : Style::PanelColor, Style::TextDark);
        if (Image* bg = row.GetObject().GetComponent<Image>()) bg->shadow = false;
        RectTransform* r = row.GetObject().GetComponent<RectTransform>();
        r->SetAnchors({0.5f, 1}, {0.5f, 1});
        r->SetPivot({0.5f, 1});
        // Rows are stacked from the top: at a height of 148 they start at -10, -158 and -306. Each
        // button is 8 shorter than its slot, which forms the gap.
        r->SetAnchoredPosition({0, -10 - itemHeight * static_cast<float>(i)});
        int index = static_cast<int>(i);
        row.onClick.Add(this, [this, index] {
            // The value is set before the list goes, because Hide requests the destruction of the
            // very row being pressed.
            SetValue(index);
            Hide();
        });
    }
}

// May be called repeatedly: a list already gone or about to be destroyed is left alone, and the
// reference is cleared in any case.
void Dropdown::Hide() {
    if (SceneObject* list = _list.Get())
        if (HasScene() && !list->IsDestroyRequested()) GetScene().Destroy(*list);
    _list.Reset();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    // The list hangs below the root canvas, so it would stay on screen if it were not removed
    // here.
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() {
    Hide();
}

} // namespace Engine::UI
