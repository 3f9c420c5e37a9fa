/*
 * Builds one button per picture and keeps at most one of them as the selection; the subclasses say
 * where the list and the stored index come from and which event and row setter to use. Start-up
 * and a press both end in Announce followed by Apply, so listeners hear of a picture before the
 * rows change.
 */
#include "game/competition/ChoiceSelectionPanel.h"

#include "game/persistence/PlayerPrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Game {

void ChoiceSelectionPanel::Reflect(Engine::TypeBuilder<ChoiceSelectionPanel>& t) {
    t.Base<CustomizationPanelSubBase>()
        .Field("leaderboardData", &ChoiceSelectionPanel::leaderboardData)
        .Field("countryButton", &ChoiceSelectionPanel::countryButton)
        .Field("leaderboardItem", &ChoiceSelectionPanel::leaderboardItem)
        .Field("leaderboardItemFake", &ChoiceSelectionPanel::leaderboardItemFake);
}

void ChoiceSelectionPanel::OnCreate() {
    const auto* choices = Choices();
    // Without these references the tab stays empty: no buttons are made, nothing is announced and
    // Selected() stays null.
    if (!choices || !countryButton || !content) {
        Engine::Log::Error(GetObject().Path() + ": " + GetTypeInfo()->name +
                           " needs leaderboardData, countryButton and content");
        return;
    }
    const int32_t stored = StoredIndex();
    for (size_t i = 0; i < choices->size(); ++i) {
        Engine::Ref<Engine::SceneObject> clone =
            GetScene().Instantiate(countryButton->GetObject(), &content->GetObject());
        CountryButton* button = clone ? clone->GetComponent<CountryButton>() : nullptr;
        // A failed clone is skipped, so _buttons can be shorter than the list. Use a button's
        // index, not its place in _buttons, to find its picture.
        if (!button) continue;
        clone->SetName(countryButton->GetObject().Name() + std::to_string(i));
        const Picture& picture = (*choices)[i].asset;
        button->SetIcon(picture);
        // The list position is what a press stores: the third picture stores 2.
        button->SetIndex(static_cast<int32_t>(i));
        button->onSelected = [this](CountryButton& pressed) { Select(pressed); };
        button->SetActive(static_cast<int32_t>(i) == stored);
        // This shows the cloned object itself, while the button's SetActive above only switches
        // its selection mark.
        clone->SetActive(true);
        _buttons.emplace_back(button);
        // Restoring the choice repeats a press without StoreIndex, since the value was just read
        // from there.
        if (static_cast<int32_t>(i) == stored) {
            _selected = button;
            Announce(picture);
            Apply(picture);
        }
    }
}

void ChoiceSelectionPanel::Select(CountryButton& pressed) {
    // CountryButton has already marked itself when its callback arrives here, so only the old mark
    // is cleared. Pressing the selected button again must skip this, or it would lose the mark it
    // just set.
    if (_selected && _selected.Get() != &pressed) _selected->SetActive(false);
    StoreIndex(pressed.index);
    _selected = &pressed;
    // Holds its own reference to the sprite while listeners and rows use it; it is null if the
    // button has no icon image.
    const Picture picture = pressed.Icon();
    Announce(picture);
    Apply(picture);
}

void ChoiceSelectionPanel::Apply(const Picture& picture) {
    if (leaderboardItem) ShowOn(*leaderboardItem, picture);
    if (leaderboardItemFake) ShowOn(*leaderboardItemFake, picture);
}

// ---------------------------------------------------------------- the two tabs

void IconSelectionPanel::Reflect(Engine::TypeBuilder<IconSelectionPanel>& t) {
    t.Base<ChoiceSelectionPanel>();
}

// Points into the shared asset rather than copying it; null means no asset is set, which OnCreate
// checks for.
const std::vector<Engine::AssetRef<Engine::Sprite>>* IconSelectionPanel::Choices() const {
    return leaderboardData ? &leaderboardData->playerFakeIcons : nullptr;
}

int32_t IconSelectionPanel::StoredIndex() const {
    return PlayerPrefKeys::GetSelectedIcon();
}

void IconSelectionPanel::StoreIndex(int32_t index) {
    PlayerPrefKeys::SetSelectedIcon(index);
}

void CountrySelectionPanel::Reflect(Engine::TypeBuilder<CountrySelectionPanel>& t) {
    t.Base<ChoiceSelectionPanel>();
}

const std::vector<Engine::AssetRef<Engine::Sprite>>* CountrySelectionPanel::Choices() const {
    return leaderboardData ? &leaderboardData->countryFlags : nullptr;
}

int32_t CountrySelectionPanel::StoredIndex() const {
    return PlayerPrefKeys::GetSelectedCountry();
}

void CountrySelectionPanel::StoreIndex(int32_t index) {
    PlayerPrefKeys::SetSelectedCountry(index);
}

} // namespace Game

// The base class is abstract, so just the two concrete tabs are registered.
TR_COMPONENT(Game::IconSelectionPanel, "IconSelectionPanel")
TR_COMPONENT(Game::CountrySelectionPanel, "CountrySelectionPanel")
