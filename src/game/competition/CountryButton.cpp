/*
 * Turns a click into a mark on this button and a call to its owner, which is left to clear the
 * mark of the previous choice.
 */
#include "game/competition/CountryButton.h"

#include "platform/core/SceneObject.h"

namespace Game {

void CountryButton::Reflect(Engine::TypeBuilder<CountryButton>& t) {
    t.Field("selected", &CountryButton::selected)
        .Field("icon", &CountryButton::icon)
        .Field("button", &CountryButton::button)
        .Field("index", &CountryButton::index);
}

void CountryButton::OnCreate() {
    if (!button) return;
    // Remembers the button subscribed to, so OnDestroy detaches from that one even if the field
    // has changed since.
    _bound = button;
    button->onClick.Add(this, [this] { SelectCountry(); });
}

void CountryButton::OnDestroy() {
    if (_bound) _bound->onClick.Remove(this);
}

void CountryButton::SelectCountry() {
    // Marked before the callback, because the owner's Select does not set the new mark.
    SetActive(true);
    if (onSelected) onSelected(*this);
}

void CountryButton::SetActive(bool isActive) {
    if (selected) selected->SetActive(isActive);
}

void CountryButton::SetIcon(std::shared_ptr<Engine::Sprite> image) {
    if (icon) icon->SetSprite(std::move(image));
}

} // namespace Game

TR_COMPONENT(Game::CountryButton, "CountryButton")
