/*
 * Sends each feedback request through Play(), which asks the gate and then hands over to the
 * backend's Vibrate(). The service and the gate live in function-local statics, so they are ready
 * whenever they are first used.
 */
#include "platform/services/Haptics.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <string>

namespace Engine {

namespace {
std::shared_ptr<Haptics>& Installed() {
    static std::shared_ptr<Haptics> service;
    return service;
}
std::function<bool()>& Gate() {
    static std::function<bool()> gate;
    return gate;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

Haptics& Haptics::Current() {
    auto& service = Installed();
    // Also reached after a statics reset or an Install() of null, so callers get a working
    // service.
    if (!service) service = std::make_shared<LoggingHaptics>();
    return *service;
}

void Haptics::Play(Feedback feedback) {
    // The gate is asked at each request, so a changed setting takes effect at once.
    if (const auto& gate = Gate(); gate && !gate()) return;
    Vibrate(feedback);
}

void Haptics::SetGate(std::function<bool()> allowed) {
    Gate() = std::move(allowed);
}

void Haptics::Install(std::shared_ptr<Haptics> service) {
    Installed() = std::move(service);
}

const char* Haptics::FeedbackName(Feedback feedback) {
    switch (feedback) {
    case Feedback::Success:
        return "Success";
    case Feedback::Failure:
        return "Failure";
    case Feedback::LightImpact:
        return "LightImpact";
    }
    return "Unknown";
}

void LoggingHaptics::Vibrate(Feedback feedback) {
    Log::Debug(std::string("Haptics: ") + FeedbackName(feedback));
}

} // namespace Engine
