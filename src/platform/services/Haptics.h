// Haptics: the device's vibration feedback. The game's own gate (the vibration setting) sits in
// front of this; the service just plays what it is asked.
#pragma once

#include <memory>
#include <vector>

namespace Engine {

class Haptics {
public:
    enum class Feedback { Success = 0, Failure = 1, LightImpact = 2 };

    virtual ~Haptics() = default;
    virtual void Play(Feedback feedback) = 0;

    static const char* FeedbackName(Feedback feedback);

    // The installed service; one that logs at debug level until the app installs another.
    static Haptics& Current();
    static void Install(std::shared_ptr<Haptics> service);
};

// Desktop and headless: no vibration motor, so each request is logged at debug level.
class LoggingHaptics : public Haptics {
public:
    void Play(Feedback feedback) override;
};

class RecordingHaptics : public Haptics {
public:
    void Play(Feedback feedback) override { _played.push_back(feedback); }
    const std::vector<Feedback>& Played() const { return _played; }
    void Clear() { _played.clear(); }

private:
    std::vector<Feedback> _played;
};

} // namespace Engine
