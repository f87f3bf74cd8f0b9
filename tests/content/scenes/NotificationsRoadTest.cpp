// The local notifications the running game leaves with the platform, read
// from its store in the data folder ("notifications.json"): the nineteen
// reminders each start schedules afresh, and the one replaceable reminder that
// a claimed daily gift or free-stuff slot sets and a later start cancels or
// the running free-stuff chain sets again; the texts in the language of the
// start. The device clock and the back end's clock are scripted per start.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/NotificationManager.h"
#include "core/state/GlobalData.h"
#include "menu/CosasGratisManager.h"
#include "menu/DailyRewardManager.h"
#include "menu/UICosasGratis.h"
#include "platform/hosted/Notifications.h"
#include "tests/content/scenes/MenuFixture.h"

namespace boottest {
namespace {

using namespace game;

constexpr std::int64_t kDay = 24 * 60 * 60;
const DateTime kServerNow = DateTime::FromCivil(2026, 12, 27, 18, 0, 0);
// The device's clock at the first start (local seconds).
constexpr std::int64_t kDeviceNow = 1'798'394'400;
const std::int64_t kReminderDays[] = {1, 2, 4, 7, 10, 14, 18, 21, 25, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150};

class NotificationsRoadTest : public MenuFixture {
protected:
    // A start of the game with both clocks `later` seconds past the first start.
    ControlSliderNiveles* StartAt(std::int64_t later) {
        LoadFirstScene();
        NotificationManager* n = NotificationManager::Instance();
        EXPECT_NE(n, nullptr) << "the first scene has no notification scheduler";
        if (!n) return nullptr;
        n->clock = [later] { return kDeviceNow + later; };
        ScriptClock(DateTime{kServerNow.seconds + later});
        return ReachMenu();
    }
    void Restart() {
        RestartOnSameFiles([] {
            MngCurrency::monedas = MngCurrency::gemas = 0;
            MainMenuManager::showedDaily = false;  // a new run of the application
        });
        platform::Preferences::Reload();
    }
    std::vector<platform::LocalNotification> Pending() {
        EXPECT_TRUE(std::filesystem::exists(h->dataDir() / platform::FileNotificationScheduler::kFile));
        return platform::Notifications::Embedded().Pending();
    }
    std::optional<platform::LocalNotification> Replaceable() {
        for (const auto& n : Pending())
            if (n.id == NotificationManager::kReplaceableId) return n;
        return std::nullopt;
    }
    // The nineteen reminders, counted from the start at `start` (device seconds).
    void ExpectReminders(std::int64_t start) {
        std::set<std::string> texts;
        for (int i = 1; i <= 14; ++i) texts.insert(LanguageManager::Trad("notification_" + std::to_string(i)));
        std::vector<platform::LocalNotification> reminders;
        for (const auto& n : Pending())
            if (n.id != NotificationManager::kReplaceableId) reminders.push_back(n);
        ASSERT_EQ(reminders.size(), 19u);
        for (int i = 0; i < 19; ++i) {
            const platform::LocalNotification& n = reminders[static_cast<size_t>(i)];
            SCOPED_TRACE("reminder " + std::to_string(i));
            EXPECT_EQ(n.id, i);
            EXPECT_EQ(n.fireUnixSeconds, start + kReminderDays[i] * kDay);
            EXPECT_EQ(n.title, LanguageManager::Trad("notification_title"));
            EXPECT_EQ(texts.count(n.text), 1u) << n.text;
            EXPECT_EQ(n.channel, "channel_id");
            EXPECT_EQ(n.smallIcon, "small_icon");
            EXPECT_EQ(n.largeIcon, "large_icon");
        }
    }
};

TEST_F(NotificationsRoadTest, EveryStartSchedulesTheNineteenRemindersFromThatStart) {
    ASSERT_NE(StartAt(0), nullptr);
    std::vector<platform::NotificationChannel> channels = platform::Notifications::Embedded().Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, "channel_id");
    EXPECT_EQ(channels[0].name, "ZUN Quenzo");
    EXPECT_EQ(channels[0].description, "Generic notifications");
    EXPECT_EQ(channels[0].importance, 4);
    ExpectReminders(kDeviceNow);
    EXPECT_FALSE(Replaceable());

    // The player switches the language; a day later the first start's
    // reminders are gone, the new ones count from now, in the new language.
    const std::string firstLanguage = LanguageManager::GetCurrentLanguage();
    std::set<std::string> firstTexts;
    for (const auto& n : Pending()) firstTexts.insert(n.text);
    OpenSettings();
    Tap(Options()->gameObject()->FindChild("BtnIdioma"));
    ASSERT_NE(LanguageManager::GetCurrentLanguage(), firstLanguage);
    Restart();
    ASSERT_NE(StartAt(kDay), nullptr);
    EXPECT_NE(LanguageManager::GetCurrentLanguage(), firstLanguage);
    ExpectReminders(kDeviceNow + kDay);
    for (const auto& n : Pending()) EXPECT_EQ(firstTexts.count(n.text), 0u) << n.text;
    EXPECT_EQ(platform::Notifications::Embedded().Channels().size(), 1u);
    LanguageManager::ChangeLanguage();  // back, for the tests that follow
}

// The new schedule of a start is one change, stored once (each store is a synced
// write): the data folder is watched for the file's replacements.
TEST_F(NotificationsRoadTest, AStartStoresItsScheduleInOneWrite) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, h->dataDir().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    ASSERT_NE(StartAt(0), nullptr);
    int stores = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(at);
            if (e->len > 0 && (e->mask & IN_MOVED_TO) &&
                std::string(e->name) == platform::FileNotificationScheduler::kFile)
                ++stores;
            at += sizeof(inotify_event) + e->len;
        }
    }
    close(watch);
    EXPECT_EQ(stores, 1);
    ExpectReminders(kDeviceNow);
}

TEST_F(NotificationsRoadTest, AClaimSetsTheReplaceableReminderWhichTheNextStartCancelsOrTheChainSetsAgain) {
    // A returning player: the gift offers itself when the menu opens.
    platform::Preferences::SetInt("firstTime", 1);
    platform::Preferences::SetInt("updateSarvona", 0);
    ASSERT_NE(StartAt(0), nullptr);
    DailyRewardManager* daily = DailyRewardManager::Instance();
    ASSERT_TRUE(daily && daily->_popUpContainer->activeSelf());
    Tap(daily->_rewardButtons[0]->gameObject());
    std::optional<platform::LocalNotification> reminder = Replaceable();
    ASSERT_TRUE(reminder) << "the gift's claim set no reminder";
    EXPECT_EQ(reminder->fireUnixSeconds, kDeviceNow + 1320 * 60);
    EXPECT_EQ(reminder->text, LanguageManager::Trad("notification_daily_gift"));
    EXPECT_EQ(reminder->title, LanguageManager::Trad("notification_title"));
    ExpectReminders(kDeviceNow);

    // The next start (an hour on) cancels it: the gift sets it only when claimed.
    Restart();
    ASSERT_NE(StartAt(3600), nullptr);
    ExpectReminders(kDeviceNow + 3600);
    EXPECT_FALSE(Replaceable());

    // A free-stuff slot claimed: the chain's reminder takes the id.
    Tap(Find("BtnCosasGratis"));
    UICosasGratis* panel = h->engine().FindObjectOfType<UICosasGratis>();
    ASSERT_NE(panel, nullptr);
    h->Frames(1);
    BotonDeCosasGratis* slot = panel->rewards[0].Get();
    ASSERT_TRUE(slot->IsActive());
    Tap(slot->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return Shown(PopupName::MESSAGE) != nullptr; }, 60 * 10)) << "no reward came";
    AnswerNotice();
    h->Frames(1);
    ASSERT_TRUE(GlobalData::rewardChainActivated);
    const int hours = CosasGratisManager::Instance()->timeToRestart;
    reminder = Replaceable();
    ASSERT_TRUE(reminder) << "the chain set no reminder";
    EXPECT_EQ(reminder->fireUnixSeconds, kDeviceNow + 3600 + hours * 3600);
    EXPECT_EQ(reminder->text, LanguageManager::Trad("notification_free_stuff"));

    // Another hour on, the chain still runs: the start cancels the reminder and
    // the chain sets it again for the time left.
    Restart();
    ASSERT_NE(StartAt(2 * 3600), nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return Replaceable().has_value(); }, 60 * 5)) << "the running chain set no reminder";
    ExpectReminders(kDeviceNow + 2 * 3600);
    reminder = Replaceable();
    EXPECT_EQ(reminder->text, LanguageManager::Trad("notification_free_stuff"));
    // What was left of the chain's hours, counted in whole minutes of the back end's clock.
    const std::int64_t due = kDeviceNow + 3600 + hours * 3600;
    EXPECT_GE(reminder->fireUnixSeconds, due - 60);
    EXPECT_LE(reminder->fireUnixSeconds, due + 60);
}

}  // namespace
}  // namespace boottest
