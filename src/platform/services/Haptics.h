// Haptics: the device's vibration feedback. Every request, from any caller, passes one gate that
// the game sets (its vibration setting), so nothing vibrates while the player has switched it
// off; backends only play what gets through.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Haptics {
public:
    enum class Feedback { Success = 0, Failure = 1, LightImpact = 2 };

    virtual ~Haptics() = default;
    // Plays the feedback when the gate lets it through.
    void Play(Feedback feedback);

    static const char* FeedbackName(Feedback feedback);

    // The rule every request follows (true: play); without one everything plays. It belongs to
    // the program, not to one scene, so a statics reset leaves it in place.
    static void SetGate(std::function<bool()> allowed);

    // The installed service; one that logs at debug level until the app installs another.
    static Haptics& Current();
    static void Install(std::shared_ptr<Haptics> service);

protected:
    virtual void Vibrate(Feedback feedback) = 0;
};

// Desktop and headless: no vibration motor, so each request is logged at debug level.
class LoggingHaptics : public Haptics {
protected:
    void Vibrate(Feedback feedback) override;
};

// Keeps what got through the gate, for tests.
class RecordingHaptics : public Haptics {
public:
    const std::vector<Feedback>& Played() const { return _played; }
    void Clear() { _played.clear(); }

protected:
    void Vibrate(Feedback feedback) override { _played.push_back(feedback); }

private:
    std::vector<Feedback> _played;
};

} // namespace Engine
