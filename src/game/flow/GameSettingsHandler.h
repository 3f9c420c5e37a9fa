// GameSettingsHandler: applies the feature switches of the GameSettings asset when the scene
// starts. It is created early (order -500), so the objects of the features that are off are
// deactivated before their own components are created, and so never start. A reference that
// the scene leaves unset (a feature this build does not have) is skipped. Switches that are on
// change nothing, and nothing is switched back on at run time. The network check before play
// (checkInternetConnection) is read by the state machine at every start request, not here.
#pragma once

#include "game/flow/GameSettings.h"
#include "game/services/AudioController.h"
#include "game/services/LanguageSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Game {

class GameSettingsHandler : public Engine::Component {
public:
    Engine::AssetRef<GameSettings> gameSettings;
    Engine::Ref<Engine::SceneObject> leaderboard;
    Engine::Ref<Engine::SceneObject> leaderboardButton;
    Engine::Ref<Engine::SceneObject> notificationManager;
    Engine::Ref<Engine::SceneObject> wheelOfFortune;
    Engine::Ref<Engine::SceneObject> wheelOfFortuneButton;
    Engine::Ref<Engine::SceneObject> dailyReward;
    Engine::Ref<Engine::SceneObject> dailyRewardButton;
    Engine::Ref<Engine::SceneObject> loginReward;
    Engine::Ref<Engine::SceneObject> loginRewardButton;
    Engine::Ref<Engine::SceneObject> gemPanel;
    Engine::Ref<Engine::SceneObject> rateUsPanel;
    Engine::Ref<Engine::SceneObject> bottomMenu;
    Engine::Ref<LanguageSource> localization;
    Engine::Ref<AudioController> audioController;

    int ExecutionOrder() const override { return -500; }
    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<GameSettingsHandler>& t);

private:
    void Apply(const GameSettings& settings);
};

} // namespace Game
