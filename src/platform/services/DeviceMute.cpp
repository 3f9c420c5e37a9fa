/*
 * Keeps one installed mute backend and one shared change event. Current() puts a never-muted
 * default in place whenever none is installed, so callers need no null check.
 */
#include "platform/services/DeviceMute.h"

#include "platform/core/Statics.h"

namespace Engine {

namespace {
std::shared_ptr<DeviceMute>& Installed() {
    static std::shared_ptr<DeviceMute> mute;
    return mute;
}
} // namespace

TR_STATIC_RESET([] {
    Installed().reset();
    DeviceMute::MuteStateChanged().Clear();
})

Event<bool>& DeviceMute::MuteStateChanged() {
    static Event<bool> changed;
    return changed;
}

DeviceMute& DeviceMute::Current() {
    auto& mute = Installed();
    if (!mute) mute = std::make_shared<NeverMutedDevice>();
    return *mute;
}

void DeviceMute::Install(std::shared_ptr<DeviceMute> mute) {
    // Read before the swap, as the old backend may be destroyed by it. Installing null falls back
    // to the unmuted default.
    bool wasMuted = Current().IsMuted();
    Installed() = std::move(mute);
    bool isMuted = Current().IsMuted();
    if (isMuted != wasMuted) MuteStateChanged().Invoke(isMuted);
}

void DeviceMute::NotifyChanged(bool isMuted) {
    if (Installed().get() == this) MuteStateChanged().Invoke(isMuted);
}

void FakeDeviceMute::SetMuted(bool muted) {
    if (muted == _muted) return;
    // Stored first, so listeners that ask IsMuted() already see the new state.
    _muted = muted;
    NotifyChanged(muted);
}

} // namespace Engine
