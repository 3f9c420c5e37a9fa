// LeaderboardScores: the made-up scores of one climb. The board shows a window of `rows` rows
// around the player; a climb of c steps scrolls c new rows in at the top, so the list holds
// N = c + rows - 1 scores, lowest first:
//   entries 0 .. rows - 2     the start scores of the rows, bottom to top (the bottom row keeps
//                             its own score);
//   entry rows - 1 + i        the score of the row that enters at the top in step i.
// Seen as windows onto the list, the board at the start shows entries rows - 2 down to -1 (the
// bottom row's own score) from the top slot down, and at the end entries N - 1 down to N - rows;
// the player stands on entry rows - 2 - p at the start and on entry N - 1 - p at the end.
//
// Build() makes the list by the passes of the climb's rules (roughly even steps with a small
// random jitter, the player's start score at p + 1 and a score just below the player's end score
// at N - p - 1). KeepInOrder() then mends what those rules leave out of order (layouts other than
// rows = 2p + 3, large steps, a bottom row scoring above the player), so that at the start and at
// the end no row above the player has a lower score and none below a higher one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Game {

class LeaderboardScores {
public:
    struct Input {
        int32_t startScore = 0;       // S
        int32_t endScore = 0;         // E
        int count = 0;                // N
        int playerIndex = 0;          // p
        int32_t playerStartScore = 0; // sp
        int32_t playerEndScore = 0;   // sp + inc
        int rows = 0;                 // the board's rows (at least 3)
    };
    // A jitter for a step: 1 <= r < step; 0 when that range is empty (step <= 1).
    using Jitter = std::function<int32_t(int32_t step)>;

    // The list by the climb's passes; `jitter` defaults to the game's random source. Empty when
    // the input cannot make a board (fewer than 3 rows, or N below rows - 1).
    static std::vector<int32_t> Build(const Input& input, const Jitter& jitter = nullptr);
    static int32_t RandomJitter(int32_t step);

    // Mends the order around the player at the start and at the end of the climb (see above);
    // `bottomScore` is the bottom row's own score, lowered when it would rank above entry 0.
    static void KeepInOrder(std::vector<int32_t>& list, const Input& input, int32_t& bottomScore);
};

} // namespace Game
