/*
 * Draws one mission's row from its stored state and passes a click on the claim button to the
 * mission. SetItem, OnEnable and the events all end in UpdateItem, which reads the state anew, so
 * it can run repeatedly and in any order. The row keeps its own copy of the mission, yet sees the
 * controller's updates because both use the same id. A click does not redraw the row itself:
 * CompleteMission stores the claim and raises OnMissionDataUpdated, which does.
 */
#include "game/retention/DailyMissionItem.h"

#include "game/retention/DailyMissionsController.h"
#include "game/retention/TimedReward.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"

namespace Game {

void DailyMissionItem::Reflect(Engine::TypeBuilder<DailyMissionItem>& t) {
    t.Field("titleText", &DailyMissionItem::titleText)
        .Field("descriptionText", &DailyMissionItem::descriptionText)
        .Field("completionSlider", &DailyMissionItem::completionSlider)
        .Field("claimButton", &DailyMissionItem::claimButton)
        .Field("rewardImage", &DailyMissionItem::rewardImage)
        .Field("rewardAmountText", &DailyMissionItem::rewardAmountText)
        .Field("claimedImage", &DailyMissionItem::claimedImage)
        .Field("BGImage", &DailyMissionItem::BGImage)
        .Field("activeColor", &DailyMissionItem::activeColor)
        .Field("deactiveColor", &DailyMissionItem::deactiveColor);
}

void DailyMissionItem::OnCreate() {
    DailyMissionsController::OnMissionProgress().Add(this, [this](DailyMission::MissionType type) {
        if (_mission && _mission->missionType == type) UpdateItem();
    });
    DailyMissionsController::OnDailyMissionsReset().Add(this, [this] { UpdateItem(); });
    // Matched by id and not by type: with goals of 100 and 500 gold, news of "EarnGold100" redraws
    // only the first row.
    DailyMission::OnMissionDataUpdated().Add(this, [this](const std::string& id) {
        if (_mission && _mission->Id() == id) UpdateItem();
    });
    if (claimButton) {
        claimButton->onClick.Add(this, [this] {
            if (_mission) _mission->CompleteMission();
        });
        TimedReward::PlayClickSound({claimButton.Get()});
    }
}

void DailyMissionItem::OnEnable() {
    UpdateItem();
}

// The handlers capture a bare `this`, and the static events outlive the row, so a handler left
// behind would run on a destroyed object.
void DailyMissionItem::OnDestroy() {
    DailyMissionsController::OnMissionProgress().Remove(this);
    DailyMissionsController::OnDailyMissionsReset().Remove(this);
    DailyMission::OnMissionDataUpdated().Remove(this);
    if (claimButton) claimButton->onClick.Remove(this);
}

void DailyMissionItem::SetItem(const DailyMission& mission) {
    _mission = mission;
    UpdateItem();
}

void DailyMissionItem::UpdateItem() {
    if (!_mission) return;
    const DailyMission& m = *_mission;
    const Engine::Localization& terms = Engine::Localization::Current();
    const float done = m.CompletionPercent();
    // At 0.4 the row shows the bar and no button; at 1.0 unclaimed, the button and no bar; once
    // claimed, neither.
    const bool complete = done >= 1.0f;
    const bool claimed = m.MissionCompleted();

    if (titleText) titleText->SetText(terms.GetTranslation(m.title, m.title));
    if (descriptionText) {
        std::string text;
        if (complete) {
            text = terms.GetTranslation("Mission Completed");
        } else {
            text = terms.GetTranslation(m.preDescription, m.preDescription) + " ";
            // A goal of 0 is left out of the sentence: "Win", 5 and "levels" give "Win 5 levels",
            // but with 0 the two phrases simply follow each other.
            if (m.amount != 0) text += std::to_string(m.amount) + " ";
            text += terms.GetTranslation(m.postDescription, m.postDescription);
        }
        descriptionText->SetText(std::move(text));
    }
    if (completionSlider) {
        completionSlider->GetObject().SetActive(!complete);
        completionSlider->SetValueWithoutNotify(done);
    }
    if (claimButton) claimButton->GetObject().SetActive(complete && !claimed);
    if (rewardImage && m.reward.sprite.asset) rewardImage->SetSprite(m.reward.sprite.asset);
    if (rewardAmountText) rewardAmountText->SetText(std::to_string(m.reward.amount));
    if (claimedImage) claimedImage->SetEnabled(claimed);
    if (BGImage) BGImage->SetColor(claimed ? deactiveColor : activeColor);
}

} // namespace Game

TR_COMPONENT(Game::DailyMissionItem, "DailyMissionItem")
