// LeaderboardItem: one row of the simulated leaderboard: a rank (a medal for the top ranks, a
// number below them), a player icon, a flag, a name and a score. Rows of other players get a
// random identity from the shared data asset; the player's own row shows the chosen name, icon
// and flag. For the board's animation a row counts its score up and pulses as a highlight.
//
// Ranks and scores are written as plain integers. A shown rank is kept within 1 .. 999 999.
#pragma once

#include "game/competition/LeaderboardData.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Game {

class LeaderboardItem : public Engine::Component {
public:
    static constexpr int32_t MaxRank = 999999;

    Engine::AssetRef<LeaderboardData> leaderboardData;
    Engine::Ref<Engine::UI::Text> rankText;
    Engine::Ref<Engine::UI::Text> pointText;
    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Image> playerIcon;
    Engine::Ref<Engine::UI::Image> countryFlag;
    Engine::Ref<Engine::UI::Image> rankImage;
    Engine::Ref<Engine::UI::RectTransform> rectTransform;
    int32_t score = 0;
    int32_t rank = 0;

    // A random icon (3 in 11 from playerIcons, else playerFakeIcons), flag and name, drawn in
    // that order.
    void SetRandomNameIcon();
    void SetIcon(std::shared_ptr<Engine::Sprite> image);
    void SetFlag(std::shared_ptr<Engine::Sprite> image);
    void SetPlayerName(const std::string& name);

    void SetRank(int32_t newRank);
    void UpdateRank(int32_t change);

    // Shows `value` at once (and stops a count-up).
    void SetScore(int32_t value);
    // Counts the shown score to `value` over `duration` s after 0.25 s; `score` follows the
    // number shown.
    void SetScore(int32_t value, float duration);
    void UpdateScore(int32_t increase);

    // A random identity, `newRank` (shown without the clamp) and a random score in the range.
    void SetRandomItem(Engine::Vec2 scoreRange, int32_t newRank);

    void HighlightItem();
    // Back to normal size; with `content`, that object's scale also shakes briefly.
    void StopHighlightItem(Engine::SceneObject* content = nullptr);

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<LeaderboardItem>& t);

private:
    void UpdateRankDisplay();
    void ShowRank();
    void ShowScore(int32_t value);

    Engine::TweenHandle _countUp;
    Engine::TweenHandle _pulse;
};

} // namespace Game
