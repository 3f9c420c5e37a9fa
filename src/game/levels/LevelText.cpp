// Parsing of the play order and of stage lists.
#include "game/levels/LevelText.h"

#include <charconv>

namespace Game::LevelText {

namespace {
// Compares characters directly, so the locale plays no part and a negative char is no problem, as
// it would be for std::isspace.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The pieces are views into the caller's text, which must outlive them. The result has at least
// one piece: empty text gives one empty piece, so front() on it is valid.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but not a plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus sign and be read as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Both tests are needed: "12abc" parses as 12 but stops before the end, while "3000000000" is
    // read to the end and fails as out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<int32_t> ParseLevelOrder(std::string_view levelOrder) {
    std::vector<int32_t> ids;
    for (std::string_view piece : Split(Trim(levelOrder), ','))
        if (auto id = ParseInt32(piece)) ids.push_back(*id);
    return ids;
}

std::vector<StagePiece> ParseStageList(std::string_view stageIDs) {
    std::vector<StagePiece> pieces;
    for (std::string_view piece : Split(Trim(stageIDs), ',')) {
        std::string_view written = Trim(piece);
        // "gentleLeft_2" gives the id "gentleLeft". An empty piece or "_2" gives an empty id and
        // is kept, so the caller can report it by its position.
        std::string_view id = Trim(Split(written, '_').front());
        pieces.push_back({std::string(id), std::string(written)});
    }
    return pieces;
}

} // namespace Game::LevelText
