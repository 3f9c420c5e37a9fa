/*
 * Binds the lists to their field names in content; reordering countryFlags or playerFakeIcons
 * changes what a saved choice shows, since choices are stored as indices.
 */
#include "game/competition/LeaderboardData.h"

namespace Game {

void LeaderboardData::Reflect(Engine::TypeBuilder<LeaderboardData>& t) {
    t.Field("countryFlags", &LeaderboardData::countryFlags)
        .Field("playerIcons", &LeaderboardData::playerIcons)
        .Field("playerFakeIcons", &LeaderboardData::playerFakeIcons)
        .Field("rankIcons", &LeaderboardData::rankIcons)
        .Field("names", &LeaderboardData::names);
}

} // namespace Game

TR_DATA_ASSET(Game::LeaderboardData, "LeaderboardData")
