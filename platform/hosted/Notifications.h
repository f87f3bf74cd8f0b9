#pragma once
// Local notifications. There is no operating-system scheduler on this hosted
// build, so the embedded one keeps the channels and the pending notifications
// in a file in the data folder, where a front end or a test can read them.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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
    // The calls between these (nested or not) make one change of the schedule,
    // stored once at the end. NotificationChanges pairs them.
    virtual void BeginChanges() {}
    virtual void EndChanges() {}
};

class FileNotificationScheduler : public INotificationScheduler {
public:
    static inline const std::string kFile = "notifications.json";

    FileNotificationScheduler();
    ~FileNotificationScheduler() override;
    void RegisterChannel(const NotificationChannel& channel) override;
    void CancelAll() override;
    void Cancel(int id) override;
    void Send(const LocalNotification& notification) override;

    // What the file holds now; pending notifications in id order.
    std::vector<NotificationChannel> Channels() const;
    std::vector<LocalNotification> Pending() const;

    void BeginChanges() override;
    void EndChanges() override;

private:
    struct Held;  // the schedule while changes are held, and whether it changed
    nlohmann::json Load() const;
    void Store(nlohmann::json doc);
    std::unique_ptr<Held> held_;
    int depth_ = 0;
};

// One change of the current scheduler's schedule, for as long as it lives.
class NotificationChanges {
public:
    NotificationChanges();
    ~NotificationChanges();
    NotificationChanges(const NotificationChanges&) = delete;
    NotificationChanges& operator=(const NotificationChanges&) = delete;

private:
    INotificationScheduler& scheduler_;
};

class Notifications {
public:
    static INotificationScheduler& Current();
    // Null goes back to the embedded file scheduler (not owned).
    static void Install(INotificationScheduler* scheduler);
    static FileNotificationScheduler& Embedded();
};

}  // namespace platform
