/*
 * Turns the stored upgrade table into values, prices, an ordered list and a list of faults.
 * Problems only reports, while SetUpgradeTypes changes the entries and so clears the mismatches
 * between key and type, but not gaps in the keys.
 */
#include "game/retention/UpgradeData.h"

#include "platform/core/FloatText.h"

#include <algorithm>
#include <set>

namespace Game {

void UpgradeInfo::Reflect(Engine::TypeBuilder<UpgradeInfo>& t) {
    t.Field("name", &UpgradeInfo::name)
        .Field("description", &UpgradeInfo::description)
        .Field("prefix", &UpgradeInfo::prefix)
        .Field("postfix", &UpgradeInfo::postfix)
        .Field("startValue", &UpgradeInfo::startValue)
        .Field("increaseRate", &UpgradeInfo::increaseRate)
        .Field("id", &UpgradeInfo::id)
        .Field("icon", &UpgradeInfo::icon)
        .Field("upgradeType", &UpgradeInfo::upgradeType)
        .Field("effect", &UpgradeInfo::effect);
}

std::string UpgradeInfo::PrintValue(float value) const {
    char buffer[32];
    // The text ends at result.ptr, which is why the string is built from that range and not from
    // the whole buffer.
    auto result = Engine::FloatToChars(buffer, buffer + sizeof buffer, value);
    return prefix + std::string(buffer, result.ptr) + postfix;
}

float UpgradeInfo::ValueAt(int32_t level) const {
    // With startValue 10 and increaseRate 2.5, level 3 gives 17.5.
    return startValue + increaseRate * static_cast<float>(level);
}

void UpgradeData::Reflect(Engine::TypeBuilder<UpgradeData>& t) {
    t.Field("upgradeInfos", &UpgradeData::upgradeInfos)
        .Field("basePrice", &UpgradeData::basePrice)
        .Field("priceIncrease", &UpgradeData::priceIncrease);
}

int32_t UpgradeData::PriceOf(int64_t bought) const {
    // Widened to 64 bits before multiplying, so a price too big for 32 bits reaches the clamp
    // instead of wrapping. Base 100 and increase 50 after 3 bought give 250; an increase of
    // 1000000 after 3000 bought is held at INT32_MAX.
    const int64_t price = static_cast<int64_t>(basePrice) + static_cast<int64_t>(priceIncrease) * bought;
    return static_cast<int32_t>(std::clamp<int64_t>(price, 0, INT32_MAX));
}

std::vector<const UpgradeInfo*> UpgradeData::InOrder() const {
    std::vector<const UpgradeInfo*> entries;
    std::set<UpgradeItem::UpgradeType> seen;
    // keyData gives the order and the dictionary gives the entry. A key listed twice counts at its
    // first place, and one without an entry is skipped. The pointers lead into upgradeInfos, so
    // they last only as long as its entries do.
    for (UpgradeItem::UpgradeType key : upgradeInfos.keyData) {
        auto it = upgradeInfos.find(key);
        if (it != upgradeInfos.end() && seen.insert(key).second) entries.push_back(&it->second);
    }
    return entries;
}

void UpgradeData::SetUpgradeTypes() {
    for (auto& [key, info] : upgradeInfos)
        info.upgradeType = key;
}

std::vector<std::string> UpgradeData::Problems() const {
    std::vector<std::string> problems;
    const int n = static_cast<int>(upgradeInfos.size());
    // n different keys that cover 0 to n - 1 leave no room for another, so looking for missing
    // types is enough. Keys 0, 1 and 3 make n 3, and type 2 is reported.
    for (int type = 0; type < n; ++type)
        if (!upgradeInfos.count(static_cast<UpgradeItem::UpgradeType>(type)))
            problems.push_back("upgradeInfos has no entry for " +
                               Engine::EnumToString(static_cast<UpgradeItem::UpgradeType>(type)) +
                               " (the keys must be the types 0 to " + std::to_string(n - 1) + ")");
    for (const auto& [key, info] : upgradeInfos)
        if (info.upgradeType != key)
            problems.push_back("upgradeInfos entry " + Engine::EnumToString(key) + " has upgradeType " +
                               Engine::EnumToString(info.upgradeType));
    // Sorted by text, so the report does not depend on the order in which the dictionary is
    // walked.
    std::sort(problems.begin(), problems.end());
    return problems;
}

} // namespace Game

TR_DATA_ASSET(Game::UpgradeData, "UpgradeData")
