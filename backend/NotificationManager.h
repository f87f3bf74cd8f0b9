#pragma once
// Local notifications: at every start the pending ones are replaced by nineteen
// re-engagement reminders over the next 150 days, and one replaceable reminder
// (id 666) serves the next daily gift or free reward.
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class NotificationManager : public platform::Component {
public:
    static NotificationManager* Instance() { return instance_; }

    static constexpr int kReplaceableId = 666;
    static inline const std::string kChannelId = "channel_id";

    NotificationManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // `text` is already localised by the caller.
    void SetNewNotification(int minutes, const std::string& text);
    void SendAndroidNotification(const std::string& title, const std::string& text, std::int64_t showTimeUnix, int id);

    std::array<std::int32_t, 19> daysToNotify{1, 2, 4, 7, 10, 14, 18, 21, 25, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150};
    std::vector<std::string> notifications;

    // The local time now, in Unix seconds; replaceable so the schedule can be checked.
    std::function<std::int64_t()> clock;
    std::mt19937 random{std::random_device{}()};

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    std::int64_t Now() const;

    static inline NotificationManager* instance_ = nullptr;
};

}  // namespace game
