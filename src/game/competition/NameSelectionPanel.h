// NameSelectionPanel: the name tab of the player customization. The name is stored as typed on
// every edit ("PlayerName", an empty name too) and shown at once on the player's leaderboard row
// and on the screen's preview row. What may be typed (length, characters) is the input field's
// setting; a stored name the field would not take (a hand-edited store) is shown as the field
// takes it, and stored again only once the player edits it.
#pragma once

#include "game/competition/CustomizationPanelSubBase.h"
#include "game/competition/LeaderboardItem.h"
#include "platform/core/Event.h"
#include "platform/ui/InputField.h"

#include <string>

namespace Game {

class NameSelectionPanel : public CustomizationPanelSubBase {
public:
    Engine::Event<const std::string&> OnNameChanged;
    Engine::Ref<LeaderboardItem> leaderboardItem;
    Engine::Ref<LeaderboardItem> leaderboardItemFake;
    Engine::Ref<Engine::UI::InputField> inputField;

    // Selects the input, which asks for the on-screen keyboard with the present text.
    void OpenNameSelection();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<NameSelectionPanel>& t);

private:
    void SetPlayerName(const std::string& name);
    void ShowName(const std::string& name);
};

} // namespace Game
