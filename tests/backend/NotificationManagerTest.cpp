// Local notifications on the embedded file scheduler: the nineteen reminders
// rebuilt at every start, and the one replaceable reminder.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/NotificationManager.h"
#include "platform/hosted/Notifications.h"
#include "services/LanguageManager.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;
using platform::LocalNotification;

// Seconds in a day, the unit of the scheduler's fire times as these tests compare them.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kStart = 1'700'000'000;

// Tests run on a clock they set themselves, so fire times can be compared exactly with kStart
// instead of within a tolerance.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageManager::StartManager();
        h.Scene("Start", [] {});
        h.LoadNow("Start");
    }
    // The translation table and the chosen language are static, so they are emptied here;
    // otherwise they would carry over into the next test.
    void TearDown() override {
        LanguageManager::dicTranslation.clear();
        LanguageManager::currentLang.clear();
        LanguageManager::currentIndex = 0;
    }
    // One start of the game at `now`.
    NotificationManager* Boot(std::int64_t now) {
        // A manager that finds another one alive removes its own object, so the old one is
        // destroyed and a frame run before the new one is created. The scheduler itself is left
        // untouched: clearing the old schedule is the new manager's job.
        if (NotificationManager* old = NotificationManager::Instance()) platform::Destroy(old->gameObject());
        h.Frames(1);
        auto* n = platform::GameObject::Create("Notifications")->AddComponent<NotificationManager>();
        // The lambda reads the member on each call, so a test can move the manager's time later by
        // assigning clockNow. Both are set before the frame below, so that the schedule is counted
        // from `now`.
        n->clock = [this] { return clockNow; };
        clockNow = now;
        h.Frames(1);
        return n;
    }
    static std::vector<LocalNotification> Pending() { return platform::Notifications::Embedded().Pending(); }
    // The result points into a static copy, which keeps it valid after the return but only until
    // the next call to Find. Null means that no pending notification has this id.
    static const LocalNotification* Find(int id) {
        static std::vector<LocalNotification> last;
        last = Pending();
        auto it = std::find_if(last.begin(), last.end(), [id](const LocalNotification& n) { return n.id == id; });
        return it == last.end() ? nullptr : &*it;
    }

    testsupport::Harness h;
    std::int64_t clockNow = kStart;
};

TEST_F(NotificationsTest, AStartSchedulesNineteenRemindersOnTheGameChannel) {
    NotificationManager* n = Boot(kStart);
    // Days after the start, indexed by reminder id: id 3 fires at kStart + 7 * 86400 = kStart +
    // 604800.
    const std::int64_t days[] = {1, 2, 4, 7, 10, 14, 18, 21, 25, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150};
    std::vector<std::string> texts;
    // Fourteen texts serve nineteen reminders, so some repeat; below, each reminder's text need
    // only be one of these.
    for (int i = 1; i <= 14; ++i) texts.push_back(LanguageManager::Trad("notification_" + std::to_string(i)));
    EXPECT_EQ(n->notifications, texts);

    std::vector<LocalNotification> pending = Pending();
    ASSERT_EQ(pending.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const LocalNotification& r = pending[i];
        EXPECT_EQ(r.id, i);
        EXPECT_EQ(r.fireUnixSeconds, kStart + days[i] * kDay);
        EXPECT_EQ(r.title, LanguageManager::Trad("notification_title"));
        EXPECT_NE(std::find(texts.begin(), texts.end(), r.text), texts.end());
        EXPECT_EQ(r.channel, "channel_id");
        EXPECT_EQ(r.smallIcon, "small_icon");
        EXPECT_EQ(r.largeIcon, "large_icon");
    }
    auto channels = platform::Notifications::Embedded().Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, "channel_id");
    EXPECT_EQ(channels[0].name, "ZUN Quenzo");
    EXPECT_EQ(channels[0].description, "Generic notifications");
    EXPECT_EQ(channels[0].importance, 4);
}

TEST_F(NotificationsTest, TheNextStartReplacesTheWholeSchedule) {
    NotificationManager* first = Boot(kStart);
    first->SetNewNotification(1320, "gift");
    ASSERT_NE(Find(666), nullptr);
    Boot(kStart + kDay);
    std::vector<LocalNotification> pending = Pending();
    ASSERT_EQ(pending.size(), 19u);
    EXPECT_EQ(Find(666), nullptr);
    // The count alone would also fit a schedule left from the first start; the times, counted from
    // the second one, tell them apart.
    EXPECT_EQ(Find(0)->fireUnixSeconds, kStart + 2 * kDay);
    EXPECT_EQ(Find(18)->fireUnixSeconds, kStart + kDay + 150 * kDay);
}

TEST_F(NotificationsTest, TheReplaceableReminderKeepsOnlyTheLatestCall) {
    NotificationManager* n = Boot(kStart);
    struct Case {
        std::int64_t at;
        int minutes;
        const char* key;
    };
    // The cases build on each other with one manager. The second call fires at kStart + 600 + 2700
    // = kStart + 3300, sooner than the first at kStart + 79210, and the last fires at the very
    // moment of its call.
    for (const Case& c : {Case{kStart + 10, 1320, "notification_daily_gift"},
                          Case{kStart + 600, 45, "notification_free_stuff"},
                          Case{kStart + 700, 0, "notification_daily_gift"}}) {
        clockNow = c.at;
        n->SetNewNotification(c.minutes, LanguageManager::Trad(c.key));
        std::vector<LocalNotification> pending = Pending();
        EXPECT_EQ(std::count_if(pending.begin(), pending.end(), [](auto& p) { return p.id == 666; }), 1);
        EXPECT_EQ(pending.size(), 20u);  // the reminders stay
        const LocalNotification* r = Find(666);
        EXPECT_EQ(r->fireUnixSeconds, c.at + c.minutes * 60);
        EXPECT_EQ(r->text, LanguageManager::Trad(c.key));
        EXPECT_EQ(r->title, LanguageManager::Trad("notification_title"));
        EXPECT_EQ(r->channel, "channel_id");
    }
}

TEST_F(NotificationsTest, ASecondSchedulerRemovesItsObjectAndTheFirstOutlivesSceneLoads) {
    NotificationManager* n = Boot(kStart);
    auto* other = platform::GameObject::Create("Other");
    other->AddComponent<NotificationManager>();
    h.Frames(1);
    EXPECT_EQ(NotificationManager::Instance(), n);
    EXPECT_EQ(h.engine().FindObject("Other"), nullptr);
    // The scene creates nothing, so an instance found after the load must be the one that survived
    // it.
    h.Scene("Next", [] {});
    h.engine().LoadScene("Next");
    h.Frames(2);
    EXPECT_EQ(NotificationManager::Instance(), n);
}

TEST_F(NotificationsTest, EveryNotificationTextExistsInEveryLanguage) {
    std::vector<std::string> keys{"notification_title", "notification_daily_gift", "notification_free_stuff"};
    for (int i = 1; i <= 14; ++i) keys.push_back("notification_" + std::to_string(i));
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        // Checked before the lookup below, because operator[] would insert an empty row for a
        // missing key.
        ASSERT_TRUE(LanguageManager::dicTranslation.count(key));
        for (const std::string& lang : LanguageManager::languages) {
            auto& row = LanguageManager::dicTranslation[key];
            ASSERT_TRUE(row.count(lang)) << lang;
            EXPECT_FALSE(row[lang].empty());
        }
    }
}

}  // namespace
