// LeaderboardData: the shared designer asset ({"type": "LeaderboardData"}) from which the
// simulated players of the leaderboard get their looks: flags, icons, the medals of the top
// ranks and the names. The player chooses an icon from `playerFakeIcons` and a flag from
// `countryFlags`. The lists must not be empty; a row leaves a part as it was when its list is.
#pragma once

#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

#include <string>
#include <vector>

namespace Game {

class LeaderboardData : public Engine::DataAsset {
public:
    std::vector<Engine::AssetRef<Engine::Sprite>> countryFlags;
    // Icons of simulated players in 3 cases of 11.
    std::vector<Engine::AssetRef<Engine::Sprite>> playerIcons;
    // Icons of simulated players in the other 8 cases, and the player's choices.
    std::vector<Engine::AssetRef<Engine::Sprite>> playerFakeIcons;
    // Entry k - 1 is the icon of rank k.
    std::vector<Engine::AssetRef<Engine::Sprite>> rankIcons;
    std::vector<std::string> names;

    static void Reflect(Engine::TypeBuilder<LeaderboardData>& t);
};

} // namespace Game
