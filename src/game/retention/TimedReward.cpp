/*
 * Holds the stateless helpers behind timed rewards: countdown text, payment, popup wiring and
 * elapsed time. Only SecondsSinceStored writes anything back, through the setter its caller passes
 * in.
 */
#include "game/retention/TimedReward.h"

#include "game/economy/CurrencyManager.h"
#include "game/services/AudioRequest.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Game {

std::string TimedReward::CountdownText(double remainingSeconds) {
    // Infinity, NaN and negative times all become 0, and the cap at 1e15 keeps the cast inside 64
    // bits. For example 3725.9 becomes 3725 and reads "1h 2m", while 125 reads "2m 5s".
    const int64_t s = std::isfinite(remainingSeconds) && remainingSeconds > 0
                          ? static_cast<int64_t>(std::min(remainingSeconds, 1e15))
                          : 0;
    if (s >= 3600) return std::to_string(s / 3600) + "h " + std::to_string((s / 60) % 60) + "m";
    return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
}

int32_t TimedReward::FlyingCoinCount(int32_t amount) {
    // The division drops the remainder before the clamp: 10 gives 3 and so 5 coins, 60 gives 20,
    // and 300 gives 100 and so 30.
    return std::clamp(amount / 3, 5, 30);
}

void TimedReward::PayAtScreenCentre(CurrencyType currency, int32_t amount) {
    CurrencyManager::OnCurrencyEarned(currency, Engine::Vec2(0.5f, 0.5f), FlyingCoinCount(amount), amount);
}

void TimedReward::BindPopup(Engine::Component& popup, Engine::UI::Button* open, Engine::UI::Button* close) {
    // The listeners capture this reference by value and test it at each click, so a click after
    // the object is gone does nothing.
    Engine::Ref<Engine::SceneObject> object(&popup.GetObject());
    if (open)
        open->onClick.Add(&popup, [object] {
            if (!object) return;
            object->SetActive(true);
            AudioRequest::RequestAudio(AudioType::PanelOpen);
        });
    if (close)
        close->onClick.Add(&popup, [object] {
            if (!object) return;
            object->SetActive(false);
            AudioRequest::RequestAudio(AudioType::PanelClose);
        });
    PlayClickSound({open, close});
}

void TimedReward::PlayClickSound(std::initializer_list<Engine::UI::Button*> buttons) {
    for (Engine::UI::Button* button : buttons)
        if (button) ExtensionMethod::PlayButtonClickSound(*button);
}

double TimedReward::SecondsSinceStored(DateGetter get, DateSetter set, const char* key) {
    const Engine::DateTime stored = get();
    const Engine::DateTime now = Engine::DeviceClock::Now();
    const double elapsed = Engine::DeviceClock::SecondsBetween(stored, now);
    // The stored date is left alone here, so later calls go on measuring from the same start.
    if (elapsed >= 0) return elapsed;
    Engine::Log::Warning(std::string("Preference \"") + key + "\": stored date " + stored.ToIso() +
                         " is after the device's time " + now.ToIso() +
                         " (clock set back); counting from now");
    set(now);
    return 0;
}

} // namespace Game
