#pragma once
// Local notifications. There is no operating-system scheduler on this hosted
// build, so the embedded one keeps the channels and the pending notifications
// in a file in the data folder, where a front end or a test can read them.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 0;  // 4: high
};

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string channel;
    std::int64_t fireUnixSeconds = 0;
};

class INotificationScheduler {
public:
    virtual ~INotificationScheduler() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void CancelAll() = 0;
    virtual void Cancel(int id) = 0;
    // Replaces a pending notification with the same id.
    virtual void Send(const LocalNotification& notification) = 0;
};

class FileNotificationScheduler : public INotificationScheduler {
public:
    static inline const std::string kFile = "notifications.json";

    void RegisterChannel(const NotificationChannel& channel) override;
    void CancelAll() override;
    void Cancel(int id) override;
    void Send(const LocalNotification& notification) override;

    // What the file holds now; pending notifications in id order.
    std::vector<NotificationChannel> Channels() const;
    std::vector<LocalNotification> Pending() const;
};

class Notifications {
public:
    static INotificationScheduler& Current();
    // Null goes back to the embedded file scheduler (not owned).
    static void Install(INotificationScheduler* scheduler);
    static FileNotificationScheduler& Embedded();
};

}  // namespace platform
