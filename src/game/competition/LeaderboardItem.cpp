/*
 * Fills the widgets of one leaderboard row and animates it. Identity comes from random draws on
 * the shared data asset or from the direct setters. Rank changes pass through UpdateRankDisplay,
 * which clamps, and then ShowRank, which picks medal or number; SetRandomItem goes to ShowRank
 * directly. Score writes end in ShowScore, which sets `score` and the text together. The count-up
 * and the pulse have one tween handle each, killed before reuse, so a new animation replaces the
 * old one. A widget that is not set is skipped.
 */
#include "game/competition/LeaderboardItem.h"

#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// The entry at a random index (every index equally likely); null for an empty list.
template <class T>
const T* RandomEntry(const std::vector<T>& list) {
    // An empty list has no index to draw. The upper bound is exclusive, so a list of 3 gives 0, 1
    // or 2.
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
}

} // namespace

void LeaderboardItem::Reflect(Engine::TypeBuilder<LeaderboardItem>& t) {
    t.Field("leaderboardData", &LeaderboardItem::leaderboardData)
        .Field("rankText", &LeaderboardItem::rankText)
        .Field("pointText", &LeaderboardItem::pointText)
        .Field("nameText", &LeaderboardItem::nameText)
        .Field("playerIcon", &LeaderboardItem::playerIcon)
        .Field("countryFlag", &LeaderboardItem::countryFlag)
        .Field("rankImage", &LeaderboardItem::rankImage)
        .Field("rectTransform", &LeaderboardItem::rectTransform)
        .Field("score", &LeaderboardItem::score)
        .Field("rank", &LeaderboardItem::rank);
}

void LeaderboardItem::OnCreate() {
    if (rankImage) rankImage->preserveAspect = true;
}

// ---------------------------------------------------------------- identity

void LeaderboardItem::SetRandomNameIcon() {
    const LeaderboardData* data = leaderboardData.Get();
    if (!data) return;
    const int a = Engine::Random::Range(0, 11);
    // Draws 8, 9 and 10 pick playerIcons, 0 to 7 the fake ones. An empty list leaves that part of
    // the row as it was.
    const auto* icon = RandomEntry(a > 7 ? data->playerIcons : data->playerFakeIcons);
    const auto* flag = RandomEntry(data->countryFlags);
    const std::string* name = RandomEntry(data->names);
    if (icon) SetIcon(icon->asset);
    if (flag) SetFlag(flag->asset);
    if (name) SetPlayerName(*name);
}

void LeaderboardItem::SetIcon(std::shared_ptr<Engine::Sprite> image) {
    if (playerIcon) playerIcon->SetSprite(std::move(image));
}

void LeaderboardItem::SetFlag(std::shared_ptr<Engine::Sprite> image) {
    if (countryFlag) countryFlag->SetSprite(std::move(image));
}

void LeaderboardItem::SetPlayerName(const std::string& name) {
    if (nameText) nameText->SetText(name);
}

// ---------------------------------------------------------------- rank

void LeaderboardItem::SetRank(int32_t newRank) {
    rank = newRank;
    UpdateRankDisplay();
}

void LeaderboardItem::UpdateRank(int32_t change) {
    // Widened: a rank near the limits must not wrap before the clamp.
    rank = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rank} + change, INT32_MIN, INT32_MAX));
    UpdateRankDisplay();
}

void LeaderboardItem::UpdateRankDisplay() {
    // Writes the clamped value back to `rank`, so later changes count from the rank shown: rank 3
    // with a change of -5 becomes 1, not -2.
    rank = std::clamp(rank, 1, MaxRank);
    ShowRank();
}

void LeaderboardItem::ShowRank() {
    const LeaderboardData* data = leaderboardData.Get();
    // Without the data asset there are 0 icons, so `medal` is false and `data` is not dereferenced
    // below. Rank 2 uses rankIcons[1].
    const int icons = data ? static_cast<int>(data->rankIcons.size()) : 0;
    // A medal for the top ranks; a rank below 1 (never shown by the board) reads as a number.
    const bool medal = rank >= 1 && rank <= icons && data->rankIcons[static_cast<size_t>(rank - 1)].asset;
    if (rankText) {
        rankText->SetEnabled(!medal);
        if (!medal) rankText->SetText(std::to_string(rank));
    }
    if (rankImage) {
        if (medal) rankImage->SetSprite(data->rankIcons[static_cast<size_t>(rank - 1)].asset);
        rankImage->SetEnabled(medal);
    }
}

// ---------------------------------------------------------------- score

void LeaderboardItem::ShowScore(int32_t value) {
    score = value;
    if (pointText) pointText->SetText(std::to_string(value));
}

void LeaderboardItem::SetScore(int32_t value) {
    // A count-up left running would overwrite this value on its next update.
    _countUp.Kill();
    ShowScore(value);
}

void LeaderboardItem::SetScore(int32_t value, float duration) {
    _countUp.Kill();
    // Starts from the number shown now, so a count-up that replaces another goes on from where
    // that one stood. Fractions are cut: 41.9 shows as 41.
    _countUp =
        Engine::Tween::To(
            *this, [](LeaderboardItem& item) { return static_cast<float>(item.score); },
            [](LeaderboardItem& item, float v) { item.ShowScore(static_cast<int32_t>(std::trunc(v))); },
            static_cast<float>(value), duration)
            .SetDelay(0.25f);
}

void LeaderboardItem::UpdateScore(int32_t increase) {
    // Adds to the number shown now, which during a count-up is the partial one, and ends that
    // count-up.
    SetScore(score + increase);
}

void LeaderboardItem::SetRandomItem(Engine::Vec2 scoreRange, int32_t newRank) {
    SetRandomNameIcon();
    rank = newRank;
    ShowRank();
    SetScore(static_cast<int32_t>(std::trunc(Engine::Random::Range(scoreRange.x, scoreRange.y))));
}

// ---------------------------------------------------------------- highlight

void LeaderboardItem::HighlightItem() {
    // Two scale tweens on one object would fight, so the previous pulse goes first, here and in
    // StopHighlightItem.
    _pulse.Kill();
    _pulse = Engine::Tween::Scale(GetObject(), 1.175f, 0.25f).SetEase(Engine::Ease::OutBack);
}

void LeaderboardItem::StopHighlightItem(Engine::SceneObject* content) {
    _pulse.Kill();
    _pulse = Engine::Tween::Scale(GetObject(), 1.0f, 0.4f);
    if (content) Engine::Tween::ShakeScale(*content, 0.3f, 0.05f, 30, 90.0f, true);
}

} // namespace Game

TR_COMPONENT(Game::LeaderboardItem, "LeaderboardItem")
