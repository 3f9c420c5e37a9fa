// UpgradeEffects: what the bought upgrades change in a level, read where it applies (the stack
// at the start, a cup's money, the total at the board). Each reads the summed value of the
// upgrades with that effect (UpgradeSaveData::Current()); without an upgrade save, or with the
// upgrades at level 0, every effect leaves play exactly as it is.
#pragma once

#include <cstdint>

namespace Game {

class UpgradeEffects {
public:
    // A level never starts with more extra cups than this, whatever the stored levels say.
    static constexpr int32_t MaxStartingCups = 30;

    // Extra cups in the stack at the start of a level (0 to MaxStartingCups).
    static int32_t StartingCups();
    // A cup's money with the cup-value percent added (rounded to the nearest; saturating).
    static int32_t CupMoney(int32_t money);
    // What the finish bonus adds to the level's total (rounded to the nearest; 0 for a total
    // of 0 or less).
    static int32_t FinishBonus(int32_t total);

    // `amount` x percent / 100, rounded to the nearest, kept inside 32 bits.
    static int32_t PercentOf(int32_t amount, float percent);
};

} // namespace Game
