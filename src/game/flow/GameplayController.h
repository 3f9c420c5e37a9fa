// GameplayController: runs one level from start to finish. It marks the level as being played,
// tells the other subsystems that play started or ended, reports the level's progression to the
// analytics client, advances the saved level on success and rebuilds the level for the next
// attempt. Runner components find each other through it
// (GameManager::Instance()->gameplayController).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <functional>

namespace Game {

class CameraController;
class CurrencyController;
class LevelController;
class PlayerRankSystem;
class Stacker;

class GameplayController : public Engine::Component {
public:
    // Called after a level is skipped when set; nothing in the game sets it.
    std::function<void()> OnLevelSkipped;

    Engine::Ref<CameraController> cameraController;
    Engine::Ref<PlayerRankSystem> playerRankSystem;
    Engine::Ref<LevelController> levelController;
    // The live cup stack; it registers itself here when it is created.
    Engine::Ref<Stacker> stacker;
    // The in-level money counter (a counter of InGameCurrency); set back to 0 for every level.
    Engine::Ref<CurrencyController> mainCurrency;

    bool IsActive() const { return _isActive; }

    void StartGameplay();
    // `delay` in seconds of game time; the finish callbacks always run in a later frame.
    void FinishGameplay(bool success, float delay, std::function<void()> onFinished = nullptr);
    void NextLevel();
    void RetryGameplay();
    void SkipLevel();
    void PrevLevel();
    void GotoLevel(int32_t value);
    // Shows the rank system's leaderboard climb; `onFinishcallback` runs when the board closes
    // (at once when there is no rank system). The game binds it to a won level's menu return.
    void ShowLeaderboard(std::function<void()> onFinishcallback = nullptr);

    static void Reflect(Engine::TypeBuilder<GameplayController>& t);

private:
    void SendProgression(int status) const;

    bool _isActive = false;
};

} // namespace Game
