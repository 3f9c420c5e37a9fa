// DailyMissionItem: one row of the daily-missions popup. It shows its mission's title, the
// goal in words or "Mission Completed", a progress bar while the goal is not met, the reward,
// and a claim button exactly while the mission is complete and unclaimed; a claimed row shows
// its mark and turns to `deactiveColor`. Rows are placed by the designer; the controller hands
// each its mission, and a row refreshes itself on the missions' news.
#pragma once

#include "game/retention/DailyMission.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <optional>

namespace Game {

class DailyMissionItem : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> titleText;
    Engine::Ref<Engine::UI::Text> descriptionText;
    Engine::Ref<Engine::UI::Slider> completionSlider;
    Engine::Ref<Engine::UI::Button> claimButton;
    Engine::Ref<Engine::UI::Image> rewardImage;
    Engine::Ref<Engine::UI::Text> rewardAmountText;
    Engine::Ref<Engine::UI::Image> claimedImage;
    Engine::Ref<Engine::UI::Image> BGImage;
    Engine::Color activeColor{1.0f};
    Engine::Color deactiveColor{0.8f, 0.8f, 0.8f, 1.0f};

    // Shows `mission` from now on and refreshes the row.
    void SetItem(const DailyMission& mission);
    const DailyMission* Mission() const { return _mission ? &*_mission : nullptr; }
    // Refreshes the row from the mission's stored state; nothing while no mission is set.
    void UpdateItem();

    void OnCreate() override;
    // Rows start listening when their popup first opens; until then nothing refreshes them, so
    // a row shows the stored state whenever it opens.
    void OnEnable() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<DailyMissionItem>& t);

private:
    std::optional<DailyMission> _mission;
};

} // namespace Game
