// LeagueSystem: the player's long-term tier, stored under "League" (an index into `leagueData`,
// lowest league first). Each first place on the leaderboard raises it by exactly one and shows
// the league-up screen; after the last league it stays, no screen shows, and the board finishes
// at once. The present league's icon and name are shown on the leaderboard panel and refreshed
// each time the panel is shown or opened for viewing.
//
// A stored index outside the leagues (hand-edited data) is reported and read as the nearest
// league; the stored value is left as it is until the next rise.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

class LeaderboardPanel;
class LeagueUpPanel;

class LeagueSystem : public Engine::Component {
public:
    static constexpr const char* LeagueKey = "League";

    struct LeagueData {
        Engine::AssetRef<Engine::Sprite> leagueIcon;
        // Also the term of the league's translated name.
        std::string leagueName;
        static void Reflect(Engine::TypeBuilder<LeagueData>& t);
    };

    Engine::Ref<LeaderboardPanel> leaderboard;
    std::vector<LeagueData> leagueData;
    Engine::Ref<LeagueUpPanel> leagueUpPanel;
    Engine::Ref<Engine::UI::Text> leagueNameText;
    Engine::Ref<Engine::UI::Image> leagueIcon;

    int32_t CurrentLeague() const { return _currentLeague; }
    // The present league; null when there are no leagues.
    const LeagueData* GetCurrentLeagueData() const;
    void SetIcon();
    void SetName();
    // The first-place handler.
    void IncreaseLeague();

    // The translated name of a league, the name itself when there is no translation.
    static std::string DisplayName(const LeagueData& league);

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<LeagueSystem>& t);

private:
    void ShowLeagueIncrease();
    void Refresh();
    // The league shown: the stored index within the leagues.
    int32_t ShownLeague() const;

    int32_t _currentLeague = 0;
    Engine::Ref<LeaderboardPanel> _subscribed;
};

} // namespace Game
