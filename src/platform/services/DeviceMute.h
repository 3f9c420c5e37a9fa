// DeviceMute: whether the device's own mute switch silences the game, with a change notice.
// The notice is one static event, so listeners keep working when the app installs a backend;
// installing one whose state differs from the previous backend's raises the notice too.
#pragma once

#include "platform/core/Event.h"

#include <memory>

namespace Engine {

class DeviceMute {
public:
    virtual ~DeviceMute() = default;
    virtual bool IsMuted() const = 0;

    // Raised with the new state each time it changes.
    static Event<bool>& MuteStateChanged();

    static DeviceMute& Current();
    static void Install(std::shared_ptr<DeviceMute> mute);

protected:
    // Backends call this when the device's state changes; it raises the notice when this
    // backend is the installed one.
    void NotifyChanged(bool isMuted);
};

// Desktop and headless: there is no mute switch.
class NeverMutedDevice : public DeviceMute {
public:
    bool IsMuted() const override { return false; }
};

// A mute switch that tests flip.
class FakeDeviceMute : public DeviceMute {
public:
    bool IsMuted() const override { return _muted; }
    // Raises the notice when the state changes.
    void SetMuted(bool muted);

private:
    bool _muted = false;
};

} // namespace Engine
