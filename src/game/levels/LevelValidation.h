// Content check of the level system: builds every shipped level into a scratch scene.
#pragma once

#include <string_view>

namespace Game {

// The template that holds the game's LevelController and RuntimeLevelCreator, as the scene
// includes it.
inline constexpr std::string_view LevelSystemTemplate = "Levels/LevelSystem";

// Loads the level system, checks the stage table, every stage template and the finish, and
// assembles every level definition of the catalogue into a scratch scene. Every problem is one
// error line; returns false when any error line was written. The current scene is left as it was.
bool ValidateLevels(std::string_view levelSystemTemplate = LevelSystemTemplate);

} // namespace Game
