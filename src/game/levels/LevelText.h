// Parsing of the designer's level texts: the play order ("3, 1, 2") and a level's stage list
// ("straight, gentleLeft_2, sBendRight"). Pure functions, shared by the catalogue, the assembler
// and the content checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game::LevelText {

// Without leading and trailing white space (spaces, tabs, line breaks).
std::string_view Trim(std::string_view text);
// Pieces between the separators, empty pieces kept ("a,,b" gives "a", "", "b").
std::vector<std::string_view> Split(std::string_view text, char separator);
// A decimal 32-bit integer with an optional sign, white space around it allowed; nothing for
// anything else (empty text, junk, overflow).
std::optional<int32_t> ParseInt32(std::string_view text);

// The ids of a play order, in order; pieces that are not integers are skipped silently.
std::vector<int32_t> ParseLevelOrder(std::string_view levelOrder);

// One piece of a stage list: the stage id (text before the first underscore, trimmed) and the
// piece as written, for messages.
struct StagePiece {
    std::string id;
    std::string written;
};
std::vector<StagePiece> ParseStageList(std::string_view stageIDs);

} // namespace Game::LevelText
