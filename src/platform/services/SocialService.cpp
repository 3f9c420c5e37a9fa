/*
 * Owns the installed social service and implements a local one that completes at once and a
 * recording one that can hold its completion back until told to finish.
 */
#include "platform/services/SocialService.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

namespace Engine {

namespace {
std::shared_ptr<SocialService>& Installed() {
    static std::shared_ptr<SocialService> service;
    return service;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

SocialService& SocialService::Current() {
    auto& service = Installed();
    if (!service) service = std::make_shared<LocalSocialService>();
    return *service;
}

void SocialService::Install(std::shared_ptr<SocialService> service) {
    Installed() = std::move(service);
}

// The flag is set before the callback, so a callback that asks IsInitialized() gets true. The
// visibility callback is ignored.
void LocalSocialService::Initialize(CompleteCallback onComplete, VisibilityCallback) {
    _initialized = true;
    if (onComplete) onComplete();
}

void LocalSocialService::ActivateApp() {
    Log::Debug("Social: app activated");
}

void RecordingSocialService::Initialize(CompleteCallback onComplete, VisibilityCallback onVisibility) {
    ++_initializeCount;
    _visibility = std::move(onVisibility);
    // An empty callback still marks initialisation as pending.
    _pending = onComplete ? std::move(onComplete) : CompleteCallback([] {});
    // Runs after both callbacks are stored, since Complete() needs the pending one.
    if (completeAtOnce) Complete();
}

void RecordingSocialService::Complete() {
    if (!_pending) return;
    // The callback is taken out and the member cleared before it runs, so it runs once and may
    // itself call Initialize without its new pending callback being wiped.
    CompleteCallback done = std::move(_pending);
    _pending = nullptr;
    _initialized = succeed;
    done();
}

void RecordingSocialService::SetGameShown(bool shown) {
    if (_visibility) _visibility(shown);
}

} // namespace Engine
