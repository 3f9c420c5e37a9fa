/*
 * Links the name input field with the stored player name and the two leaderboard rows that show
 * it. OnCreate fills field and rows from the store; after that each change in the field goes
 * through SetPlayerName, which stores, announces and shows it.
 */
#include "game/competition/NameSelectionPanel.h"

#include "game/persistence/PlayerPrefKeys.h"

namespace Game {

void NameSelectionPanel::Reflect(Engine::TypeBuilder<NameSelectionPanel>& t) {
    t.Base<CustomizationPanelSubBase>()
        .Field("leaderboardItem", &NameSelectionPanel::leaderboardItem)
        .Field("leaderboardItemFake", &NameSelectionPanel::leaderboardItemFake)
        .Field("inputField", &NameSelectionPanel::inputField);
}

void NameSelectionPanel::OnCreate() {
    const std::string stored = PlayerPrefKeys::GetPlayerName();
    if (!inputField) {
        ShowName(stored);
        return;
    }
    inputField->SetTextWithoutNotify(stored);
    // As the field holds it: cut to its limit, without characters it refuses.
    ShowName(inputField->GetText());
    // Added after the initial fill, so a stored name that the field has cut is not written back
    // merely by loading it.
    inputField->onValueChanged.Add(this, [this](const std::string& name) { SetPlayerName(name); });
}

void NameSelectionPanel::OnDestroy() {
    if (inputField) inputField->onValueChanged.Remove(this);
}

void NameSelectionPanel::OpenNameSelection() {
    if (inputField) inputField->ActivateInputField();
}

void NameSelectionPanel::SetPlayerName(const std::string& name) {
    // Stored before the event, so a listener that reads the preference gets the new name.
    PlayerPrefKeys::SetPlayerName(name);
    OnNameChanged.Invoke(name);
    ShowName(name);
}

void NameSelectionPanel::ShowName(const std::string& name) {
    if (leaderboardItem) leaderboardItem->SetPlayerName(name);
    if (leaderboardItemFake) leaderboardItemFake->SetPlayerName(name);
}

} // namespace Game

TR_COMPONENT(Game::NameSelectionPanel, "NameSelectionPanel")
