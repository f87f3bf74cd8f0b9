/*
 * Plans local reminders through the platform scheduler. Start loads the localised texts, clears
 * what was pending and queues one randomly chosen text per entry of daysToNotify, while
 * SetNewNotification swaps a single reminder under its own fixed id. Both end in
 * SendAndroidNotification, which fills in the channel and icons.
 */
#include "backend/NotificationManager.h"

#include <chrono>

#include "platform/hosted/Notifications.h"
#include "services/LanguageManager.h"

namespace game {

namespace {
constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr int kReminderTexts = 14;
}  // namespace

void NotificationManager::Awake() {
    if (platform::ClaimSingleton(instance_, this)) platform::DontDestroyOnLoad(gameObject());
}

std::int64_t NotificationManager::Now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void NotificationManager::Start() {
    for (int i = 1; i <= kReminderTexts; ++i) {
        const std::string key = "notification_" + std::to_string(i);
        notifications.push_back(LanguageManager::Trad(key));
    }

    // The new schedule is stored once, not once per reminder.
    platform::NotificationChanges change;
    platform::INotificationScheduler& scheduler = platform::Notifications::Current();
    scheduler.RegisterChannel({kChannelId, "ZUN Quenzo", "Generic notifications", 4});
    // Has to come before the loop below, since it would drop the new reminders too. A pending
    // kReplaceableId reminder goes with the rest.
    scheduler.CancelAll();

    const std::string title = LanguageManager::Trad("notification_title");
    const std::int64_t now = Now();
    // Both bounds are inclusive, so the draw is 0 to 13 and matches the fourteen texts pushed
    // above. Two reminders may get the same text.
    std::uniform_int_distribution<int> pick(0, kReminderTexts - 1);
    // The index doubles as the id, 0 to 18, which stays clear of kReplaceableId.
    for (int i = 0; i < static_cast<int>(daysToNotify.size()); ++i)
        SendAndroidNotification(title, notifications[pick(random)], now + daysToNotify[i] * kDay, i);
}

void NotificationManager::SetNewNotification(int minutes, const std::string& text) {
    platform::NotificationChanges change;
    platform::Notifications::Current().Cancel(kReplaceableId);
    // Widened before multiplying, so a large minute count cannot overflow int; 90 minutes gives
    // now plus 5400 seconds.
    SendAndroidNotification(LanguageManager::Trad("notification_title"), text,
                            Now() + static_cast<std::int64_t>(minutes) * 60, kReplaceableId);
}

void NotificationManager::SendAndroidNotification(const std::string& title, const std::string& text,
                                                  std::int64_t showTimeUnix, int id) {
    platform::Notifications::Current().Send(
        {id, title, text, "small_icon", "large_icon", kChannelId, showTimeUnix});
}

}  // namespace game
