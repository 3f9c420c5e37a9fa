// ChoiceSelectionPanel: the icon and flag tabs of the player customization, which work the same
// way: one button per picture of their list (cloned from a template button into the tab's
// content), the stored choice marked, and every press stored at once and shown on the player's
// leaderboard row and the screen's preview row.
//
//   tab   choices                          stored key              event
//   icon  leaderboardData.playerFakeIcons  "SelectedIconIndex"     OnIconSelected
//   flag  leaderboardData.countryFlags     "SelectedCountryIndex"  OnCountrySelected
//
// A stored index outside the list marks no button and leaves the rows as they were.
#pragma once

#include "game/competition/CountryButton.h"
#include "game/competition/CustomizationPanelSubBase.h"
#include "game/competition/LeaderboardData.h"
#include "game/competition/LeaderboardItem.h"
#include "platform/core/Event.h"

#include <memory>
#include <vector>

namespace Game {

class ChoiceSelectionPanel : public CustomizationPanelSubBase {
public:
    using Picture = std::shared_ptr<Engine::Sprite>;

    Engine::AssetRef<LeaderboardData> leaderboardData;
    // The template of one choice (kept inactive in the scene).
    Engine::Ref<CountryButton> countryButton;
    Engine::Ref<LeaderboardItem> leaderboardItem;
    Engine::Ref<LeaderboardItem> leaderboardItemFake;

    CountryButton* Selected() const { return _selected.Get(); }
    const std::vector<Engine::Ref<CountryButton>>& Buttons() const { return _buttons; }

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<ChoiceSelectionPanel>& t);

protected:
    virtual const std::vector<Engine::AssetRef<Engine::Sprite>>* Choices() const = 0;
    virtual int32_t StoredIndex() const = 0;
    virtual void StoreIndex(int32_t index) = 0;
    // Raises the tab's event and sets the picture on one row.
    virtual void Announce(const Picture& picture) = 0;
    virtual void ShowOn(LeaderboardItem& row, const Picture& picture) = 0;

    void Select(CountryButton& pressed);

private:
    void Apply(const Picture& picture);

    Engine::Ref<CountryButton> _selected;
    std::vector<Engine::Ref<CountryButton>> _buttons;
};

class IconSelectionPanel : public ChoiceSelectionPanel {
public:
    Engine::Event<const Picture&> OnIconSelected;
    void SelectIcon(CountryButton& pressed) { Select(pressed); }
    static void Reflect(Engine::TypeBuilder<IconSelectionPanel>& t);

protected:
    const std::vector<Engine::AssetRef<Engine::Sprite>>* Choices() const override;
    int32_t StoredIndex() const override;
    void StoreIndex(int32_t index) override;
    void Announce(const Picture& picture) override { OnIconSelected.Invoke(picture); }
    void ShowOn(LeaderboardItem& row, const Picture& picture) override { row.SetIcon(picture); }
};

class CountrySelectionPanel : public ChoiceSelectionPanel {
public:
    Engine::Event<const Picture&> OnCountrySelected;
    void SelectCountry(CountryButton& pressed) { Select(pressed); }
    static void Reflect(Engine::TypeBuilder<CountrySelectionPanel>& t);

protected:
    const std::vector<Engine::AssetRef<Engine::Sprite>>* Choices() const override;
    int32_t StoredIndex() const override;
    void StoreIndex(int32_t index) override;
    void Announce(const Picture& picture) override { OnCountrySelected.Invoke(picture); }
    void ShowOn(LeaderboardItem& row, const Picture& picture) override { row.SetFlag(picture); }
};

} // namespace Game
