/*
 * Drives a four-step reward chain through a small harness scene and checks which step is
 * claimable, what the countdown reads and which reminder gets queued. Progress lives in three
 * GlobalData fields, so a test plays the part of a save by writing them and then calling Load,
 * which sets the server time, resets the manager and runs frames. Reminders end up in a recording
 * scheduler. The last two tests call static formatting functions directly and need no scene.
 */
#include "menu/CosasGratisManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "backend/NotificationManager.h"
#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/GlobalData.h"
#include "menu/UICosasGratis.h"
#include "platform/hosted/Notifications.h"
#include "services/LanguageManager.h"
#include "tests/support/Harness.h"
#include "tests/support/ScriptedClock.h"

namespace {

using game::CosasGratisManager;
using game::DateTime;
using game::GlobalData;

// Records reminders instead of showing them. CancelAll empties the list, so after a cancel and
// resend the list holds the new reminder alone; cancelling by id leaves it untouched.
struct FakeScheduler : platform::INotificationScheduler {
    void RegisterChannel(const platform::NotificationChannel&) override {}
    void CancelAll() override { sent.clear(); }
    void Cancel(int) override {}
    void Send(const platform::LocalNotification& n) override { sent.push_back(n); }
    std::vector<platform::LocalNotification> sent;
};

const DateTime kT = DateTime::FromCivil(2024, 3, 1, 12);
// Stands in for the notification manager's current time and is unrelated to kT. Reminder delays
// are measured from this value, the chain's countdown from the server time.
constexpr std::int64_t kNowUnix = 1'000'000;

class FreeStuffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scheduler goes in before the scene is loaded, so reminders sent during start-up
        // reach it as well.
        platform::Notifications::Install(&sched);
        game::LanguageManager::currentLang = "en";
        game::LanguageManager::LoadTable();
        // These globals outlive a fixture, so they are cleared here and again in TearDown to keep
        // one test's progress out of the next.
        GlobalData::rewardChainActivated = false;
        GlobalData::currentRewardIndex = 0;
        GlobalData::initialRewardTime = DateTime::Zero();
        h = std::make_unique<testsupport::Harness>();
        h->Scene("S", [this] {
            auto* backend = platform::GameObject::Create("Backend")->AddComponent<game::BackendManager>();
            reloj = std::make_unique<testsupport::ScriptedClock>(*backend);
            clock = platform::GameObject::Create("Clock")->AddComponent<game::ServerTimeManager>();
            notes = platform::GameObject::Create("Notes")->AddComponent<game::NotificationManager>();
            notes->clock = [] { return kNowUnix; };
            chain = platform::GameObject::Create("Chain")->AddComponent<CosasGratisManager>();
            // In hours: a fresh claim gives a 240 minute reminder, and the chain restarts 4 * 3600
            // seconds after its start.
            chain->timeToRestart = 4;
        });
        ASSERT_TRUE(h->LoadNow("S"));
        h->Frames(1);
        // Drops anything sent during start-up, so each test counts from zero.
        sched.sent.clear();
    }
    void TearDown() override {
        // The scripted clock was built on the scene's backend, so it is released before the
        // harness. The scheduler is uninstalled because sched dies with the fixture.
        reloj.reset();
        h.reset();
        platform::Notifications::Install(nullptr);
        GlobalData::rewardChainActivated = false;
        GlobalData::currentRewardIndex = 0;
        GlobalData::initialRewardTime = DateTime::Zero();
    }
    // A save load with the clock at `now`.
    void Load(DateTime now) {
        // The time must be set before Reset, and the frames then let the manager act on it.
        // Reminders already recorded are not cleared here.
        reloj->Set(now);
        chain->Reset();
        h->Frames(2);
    }
    // Expected claimable flags: Slots(2) is {false, false, true, false}, and an index outside 0 to
    // 3, such as -1, means nothing can be claimed.
    std::array<bool, 4> Slots(int claimable) {
        std::array<bool, 4> a{};
        if (claimable >= 0 && claimable < 4) a[claimable] = true;
        return a;
    }
    // Needs at least one recorded reminder, since back() on an empty vector is undefined. A fire
    // time of 1,005,400 gives 5400 / 60 = 90.
    std::int64_t LastReminderMinutes() const {
        return (sched.sent.back().fireUnixSeconds - kNowUnix) / 60;
    }

    FakeScheduler sched;
    std::unique_ptr<testsupport::Harness> h;
    game::ServerTimeManager* clock = nullptr;
    std::unique_ptr<testsupport::ScriptedClock> reloj;
    game::NotificationManager* notes = nullptr;
    CosasGratisManager* chain = nullptr;
};

TEST_F(FreeStuffTest, OfflineUntilTheClockIsValidThenFresh) {
    reloj->Offline();
    chain->Reset();
    h->Frames(3);
    EXPECT_EQ(chain->rewards, Slots(-1));
    EXPECT_EQ(chain->GetTimeLeft(), game::LanguageManager::Trad("offline"));
    EXPECT_FALSE(chain->IsAnyButtonAvailable());
    // No second Reset: once the time is valid, running frames is enough to open the first slot.
    reloj->Set(kT);
    h->Frames(2);
    EXPECT_EQ(chain->rewards, Slots(0));
    EXPECT_EQ(chain->GetTimeLeft(), "");
}

TEST_F(FreeStuffTest, FirstClaimStartsTheTimerAndItsEndRestartsTheChain) {
    Load(kT);
    chain->SetActiveNext();
    EXPECT_TRUE(GlobalData::rewardChainActivated);
    EXPECT_EQ(GlobalData::initialRewardTime, clock->STime());
    EXPECT_EQ(GlobalData::currentRewardIndex, 1);
    EXPECT_EQ(chain->rewards, Slots(1));
    ASSERT_EQ(sched.sent.size(), 1u);
    EXPECT_EQ(LastReminderMinutes(), 240);
    EXPECT_EQ(sched.sent.back().text, game::LanguageManager::Trad("notification_free_stuff"));
    h->Frames(1);
    // rfind with position 0 is a starts-with test. Stopping at the hour's leading 0 keeps the
    // check independent of the exact seconds left.
    EXPECT_EQ(chain->GetTimeLeft().rfind(game::LanguageManager::Trad("free_stuff_restarts_in") + " 0", 0), 0u);
    reloj->Set(GlobalData::initialRewardTime.AddSeconds(4 * 3600));
    h->Frames(2);
    EXPECT_FALSE(GlobalData::rewardChainActivated);
    EXPECT_EQ(GlobalData::currentRewardIndex, 0);
    EXPECT_EQ(chain->rewards, Slots(0));
    EXPECT_EQ(chain->GetTimeLeft(), "");
}

TEST_F(FreeStuffTest, FourClaimsExhaustTheChainWhileTheCountdownRuns) {
    Load(kT);
    // Claimable slot after each claim. The stored index ends at 4, one past the last slot, and a
    // fifth call leaves it there while the countdown goes on.
    const std::array<int, 4> next{1, 2, 3, -1};
    for (int i = 0; i < 4; ++i) {
        chain->SetActiveNext();
        EXPECT_EQ(chain->rewards, Slots(next[i])) << i;
        EXPECT_EQ(GlobalData::currentRewardIndex, i + 1);
    }
    chain->SetActiveNext();  // nothing left to advance
    EXPECT_EQ(GlobalData::currentRewardIndex, 4);
    h->Frames(2);
    EXPECT_FALSE(chain->GetTimeLeft().empty());
    EXPECT_TRUE(GlobalData::rewardChainActivated);
}

// The chain's start is stamped with server time, so a claim made offline changes neither the
// progress nor the claimable slot.
TEST_F(FreeStuffTest, WithoutClockAClaimDoesNotAdvance) {
    Load(kT);
    reloj->Offline();
    chain->SetActiveNext();
    EXPECT_FALSE(GlobalData::rewardChainActivated);
    EXPECT_EQ(GlobalData::currentRewardIndex, 0);
    EXPECT_EQ(chain->rewards, Slots(0));
}

TEST_F(FreeStuffTest, ReloadsResumeOrExpireTheChain) {
    struct Case {
        std::int64_t after;  // seconds since the first claim
        int index;
        bool active;
        int claimable;
        std::string countdown;
        int reminders;
        std::int64_t minutes;
    };
    // With a four hour chain, 2 h 30 min elapsed is 9000 of 14400 seconds, leaving 5400: 01:30:00
    // and a 90 minute reminder. That reminder is due even at index 4, where no slot is left. An
    // expired chain goes back to index 0 and queues nothing.
    const std::vector<Case> cases{
        {2 * 3600 + 1800, 2, true, 2, "01:30:00", 1, 90},
        {2 * 3600 + 1800, 4, true, -1, "01:30:00", 1, 90},
        {5 * 3600, 2, false, 0, "", 0, 0},
        {-60, 2, false, 0, "", 0, 0},  // a start after the server time is dropped
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the previous case's reminder must not count towards this
        // one.
        sched.sent.clear();
        GlobalData::rewardChainActivated = true;
        GlobalData::currentRewardIndex = c.index;
        GlobalData::initialRewardTime = kT;
        Load(kT.AddSeconds(c.after));
        EXPECT_EQ(GlobalData::rewardChainActivated, c.active) << c.after;
        EXPECT_EQ(chain->rewards, Slots(c.claimable)) << c.after;
        EXPECT_EQ(GlobalData::currentRewardIndex, c.active ? c.index : 0);
        const std::string want =
            c.countdown.empty() ? "" : game::LanguageManager::Trad("free_stuff_restarts_in") + " " + c.countdown;
        EXPECT_EQ(chain->GetTimeLeft(), want) << c.after;
        ASSERT_EQ(static_cast<int>(sched.sent.size()), c.reminders) << c.after << " " << (sched.sent.empty() ? "" : sched.sent.back().text + " " + std::to_string(LastReminderMinutes()));
        if (c.reminders) {
            EXPECT_EQ(LastReminderMinutes(), c.minutes);
        }
    }
}

TEST_F(FreeStuffTest, ALongCountdownShowsTheHoursWithinADay) {
    // Set before Load so that the reset works with it. 26 hours less the one elapsed leaves 25,
    // shown as 01 because whole days are dropped.
    chain->timeToRestart = 26;
    GlobalData::rewardChainActivated = true;
    GlobalData::currentRewardIndex = 1;
    GlobalData::initialRewardTime = kT;
    Load(kT.AddSeconds(3600));
    EXPECT_EQ(chain->GetTimeLeft(), game::LanguageManager::Trad("free_stuff_restarts_in") + " 01:00:00");
}

// Hours wrap at 24: 90000 seconds reads 01:00:00, and exactly one day reads the same as zero.
// Negative input is clamped to 00:00:00.
TEST(FreeStuffFormat, RemainingTimeShowsTheHoursWithinADay) {
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "00:00:00"},        {5400, "01:30:00"},         {3661, "01:01:01"},
        {24 * 3600, "00:00:00"}, {25 * 3600, "01:00:00"}, {-5, "00:00:00"}};
    for (auto& [s, text] : cases) EXPECT_EQ(CosasGratisManager::FormatRemaining(s), text) << s;
}

TEST(FreeStuffText, ClaimNoticeAndLabel) {
    // There is no fixture here, so the test loads the language table itself before looking up any
    // text.
    game::LanguageManager::currentLang = "en";
    game::LanguageManager::LoadTable();
    auto T = game::LanguageManager::Trad;
    struct Case {
        int oro, gemas, escudos;
        bool ad;
        std::string text, label;
    };
    // The last item is joined with "and", earlier ones with a comma, and two shields add an "s".
    // Shields never reach Label, and an ad block with gold alone still gives "Oro"; the suffix
    // appears in the case with both gold and gems.
    const std::vector<Case> cases{
        {100, 0, 0, true, T("shop_got") + " " + T("ads_block") + " " + T("and") + " 100 " + T("coins") + "!", "Oro"},
        {0, 5, 1, false, T("shop_got") + " 1 " + T("shield") + " " + T("and") + " 5 " + T("shop_gems"), "Gemas"},
        {0, 5, 2, false, T("shop_got") + " 2 " + T("shield") + "s " + T("and") + " 5 " + T("shop_gems"), "Gemas"},
        {50, 3, 0, false, T("shop_got") + " 50 " + T("coins") + " " + T("and") + " 3 " + T("shop_gems"), "Oro_Gemas"},
        {50, 3, 0, true,
         T("shop_got") + " " + T("ads_block") + ", 50 " + T("coins") + " " + T("and") + " 3 " + T("shop_gems"),
         "Oro_Gemas_AdBlock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::BotonDeCosasGratis::RewardText(c.oro, c.gemas, c.escudos, c.ad), c.text);
        EXPECT_EQ(game::BotonDeCosasGratis::Label(c.oro, c.gemas, c.ad), c.label);
    }
    // With nothing to name, the label falls back to "Oro" and is not left empty.
    EXPECT_EQ(game::BotonDeCosasGratis::Label(0, 0, false), "Oro");
}

}  // namespace
