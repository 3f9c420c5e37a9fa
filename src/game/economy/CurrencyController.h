// CurrencyController: the on-screen amount of one currency, and the component that turns
// currency news into stored amounts. It listens to the four currency events of CurrencyManager
// and reacts only to its own `currencyType`. An earning with a position flies coins from that
// point into the counter; the amount is added, stored and shown once, when the spread and the
// flight are over (spawnDuration + UIMoveDurtaion of game time, 1.8 s by default), whatever the
// number of coins. The in-level money is a counter of InGameCurrency (GameplayController.mainCurrency).
//
// Coins are taken from `currencyPool` and move in the pool parent's local frame towards its
// origin. Mapping the earning's point into that frame needs the canvas and the camera, which
// the interface layer supplies through `worldPointToPool` / `viewportPointToPool`; without them
// coins start at the origin. The label is reached the same way: `onTextChanged` gets every new
// text, and ShownText() keeps the last one.
#pragma once

#include "game/economy/CurrencySaveController.h"
#include "game/economy/ObjectPool.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Game {

// Timings of a coin burst.
struct MoveData {
    float spawnRange = 500;      // radius of the spread, in the pool parent's local units
    float spawnDuration = 0.5f;  // the spread
    float UIMoveDurtaion = 1.3f; // the flight into the counter
    float scaleDuration = 1.5f;  // the shrink

    static void Reflect(Engine::TypeBuilder<MoveData>& t) {
        t.Field("spawnRange", &MoveData::spawnRange)
            .Field("spawnDuration", &MoveData::spawnDuration)
            .Field("UIMoveDurtaion", &MoveData::UIMoveDurtaion)
            .Field("scaleDuration", &MoveData::scaleDuration);
    }
};

class CurrencyController : public Engine::Component {
public:
    Engine::Ref<ObjectPool> currencyPool;
    Engine::AnimationCurve scaleEase;
    MoveData moveData;
    CurrencyType currencyType = CurrencyType::Gold;

    // Filled in by the interface layer (see the file comment); empty means the pool's origin.
    std::function<Engine::Vec3(Engine::Vec3 worldPosition)> worldPointToPool;
    std::function<Engine::Vec3(Engine::Vec2 viewportPoint)> viewportPointToPool;
    // Called with every new label text and with the icon when the counter starts.
    std::function<void(const std::string& text)> onTextChanged;
    std::function<void(const std::string& iconPath)> onIconChanged;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // Event handlers: each does nothing for another currency.
    void AddCurrency(CurrencyType type, Engine::Vec2 viewportPosition, int32_t animatedCurrencyCount,
                     int32_t earnedAmount);
    void AddCurrency(CurrencyType type, Engine::Vec3 worldPosition, int32_t animatedCurrencyCount,
                     int32_t earnedAmount);
    void AddCurrencyNoAnim(CurrencyType type, int32_t earnedAmount);
    void SpendCurrency(CurrencyType type, int32_t spentAmount);

    // Coins from a world point / a viewport point; `added` is counted when they have flown.
    void AddCurrencyWorldPosition(Engine::Vec3 worldPosition, int32_t count, int32_t added);
    void AddCurrencyViewPortPoint(Engine::Vec2 viewPortPoint, int32_t count, int32_t added);
    // Adds at once (negative subtracts), stores and shows the result.
    void AddCurrencyNoAnim(int32_t amount);

    int32_t GetCurrentAmount() const { return _currencyAmount; }
    // Sets and shows the amount as a plain integer; stores nothing (the level's money is set
    // back to 0 this way).
    void SetCurrentAmount(int32_t value);

    const std::string& ShownText() const { return _shownText; }

    static void Reflect(Engine::TypeBuilder<CurrencyController>& t);

private:
    void Init();
    void UpdateMoneyText();
    void ShowText(std::string text);
    void FlyIn(Engine::Vec3 startPoint, int32_t count, int32_t added, Engine::Ease::Type flightEase,
               float shrinkTo);

    int32_t _currencyAmount = 0;
    std::string _shownText;
};

} // namespace Game
