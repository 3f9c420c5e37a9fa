// NotificationManager: the game's local notifications, each kind under its fixed id so a newer
// reminder of a kind replaces the older one: the come-back reminder, `hours` after every start;
// the free-spin reminder when the wheel's free spin will be ready (FreeSpinReadyWhen); the
// login reminder when the next login reward will be (LoginRewardWhen).
//
// At creation it subscribes to the two reminder events, cancels everything the game scheduled
// before, registers its channel and schedules the come-back reminder. Its place in the start-up
// order is fixed (StartOrder): after the feature switches (-500), which can deactivate it before
// it starts, and before the login rewards, whose start-up span it must hear, after its own
// cancel-all, so the login reminder is scheduled at every start.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/services/LocalNotifications.h"

#include <cstdint>
#include <string>

namespace Game {

class NotificationManager : public Engine::Component {
public:
    // The values are the notification ids.
    enum class NotificationType { Default = 100, Login = 101, FreeWheel = 102 };
    TR_NESTED_ENUM(NotificationType, {"Default", 100}, {"Login", 101}, {"FreeWheel", 102})

    static constexpr int StartOrder = -400;

    std::string notificationTitle; // the come-back reminder
    std::string notificationText;
    int32_t hours = 24; // the come-back reminder's delay

    // Schedules a notification `hours` from now on the game's channel under the type's id.
    void SendAndroidNotification(const std::string& title, const std::string& text, int hours,
                                 NotificationType notificationType);
    const std::string& ChannelId() const { return _channelId; }

    int ExecutionOrder() const override { return StartOrder; }
    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<NotificationManager>& t);

private:
    // Cancels the type's notification and schedules it again, x hours, y minutes and z seconds
    // from now (fractions kept; a span at or before now is handed over as it is).
    void Remind(NotificationType type, const char* title, float hours, float minutes, float seconds);
    void Send(const std::string& title, const std::string& text, Engine::DateTime fireTime,
              NotificationType type);

    std::string _channelId = "zorva_1";
    bool _subscribed = false;
};

} // namespace Game
