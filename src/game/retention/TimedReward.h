// TimedReward: what the login rewards, the wheel and the daily missions share. Their
// countdowns are written one way ("19h 5m" from an hour up, "42m 7s" below), their rewards are
// paid as one earning at the screen's centre with a coin count that grows with the amount, and
// their timers measure real seconds from a stored local date through the time-zone rules, so a
// daylight-saving change neither shortens nor lengthens a wait.
#pragma once

#include "game/economy/CurrencySaveController.h"
#include "platform/core/Component.h"
#include "platform/core/DeviceClock.h"
#include "platform/ui/Selectable.h"

#include <cstdint>
#include <string>

namespace Game {

class TimedReward {
public:
    TimedReward() = delete;

    // A remaining time truncated to whole seconds S: "S/3600h (S/60)%60m" from 3600 up, else
    // "S/60m S%60s". Below zero reads as zero.
    static std::string CountdownText(double remainingSeconds);
    // amount / 3 coins, at least 5 and at most 30.
    static int32_t FlyingCoinCount(int32_t amount);
    // One viewport earning at (0.5, 0.5); the currency's counter stores it when the coins land.
    static void PayAtScreenCentre(CurrencyType currency, int32_t amount);

    // The popup is `popup`'s own object: `open` shows it and `close` hides it, each with its
    // panel sound; every button given clicks. Listeners are keyed by `popup`.
    static void BindPopup(Engine::Component& popup, Engine::UI::Button* open, Engine::UI::Button* close);
    static void PlayClickSound(std::initializer_list<Engine::UI::Button*> buttons);

    // A stored date's accessors in the preference keys.
    using DateGetter = Engine::DateTime (*)();
    using DateSetter = void (*)(Engine::DateTime);
    // Real seconds from the stored date to now. A stored date in the future (the clock was set
    // back) grants nothing for it: now is stored in its place, with one warning naming `key`,
    // and the result is 0, so the wait that follows is at most one full period.
    static double SecondsSinceStored(DateGetter get, DateSetter set, const char* key);
};

} // namespace Game
