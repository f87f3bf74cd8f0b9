/*
 * Builds a small menu scene holding the daily gift calendar and a server clock driven by hand, and
 * checks when a gift can be claimed, what it pays and how long the next one takes. Progress lives
 * in the static GlobalData fields, so a test stores the index and claim time there first and then
 * constructs a Calendar, whose scene load picks them up. Time reaches the manager only after the
 * scripted clock is set and a frame has run. Claims go through a cell, by its button or by
 * OnReward, and the results are read back from the manager, the cells, GlobalData and the currency
 * totals.
 */
#include "menu/DailyRewardManager.h"

#include <gtest/gtest.h>

#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "services/LanguageManager.h"
#include "tests/support/Harness.h"
#include "tests/support/ScriptedClock.h"

namespace {

using game::DailyRewardButton;
using game::DailyRewardManager;

// Stored claims are written as offsets from this fixed moment, so the expected waits do not depend
// on the day or hour the tests run.
const game::DateTime kNow = game::DateTime::FromCivil(2024, 3, 10, 12, 0, 0);

struct Calendar {
    std::unique_ptr<testsupport::Harness> h;
    // These raw pointers belong to the scene inside h and are valid only as long as the harness
    // lives.
    DailyRewardManager* m = nullptr;
    std::vector<DailyRewardButton*> cells;
    game::ServerTimeManager* clock = nullptr;
    platform::Text* openText = nullptr;
    // Declared after the harness, so it ends first.
    std::unique_ptr<testsupport::ScriptedClock> reloj;

    // `gifts` are {gold, gems} per cell; `online` sets the server clock to `now`.
    Calendar(std::vector<std::pair<int, int>> gifts, bool online, game::DateTime now = kNow) {
        game::LanguageManager::currentLang = "en";
        game::LanguageManager::LoadTable();
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Menu", [&] {
            auto* root = platform::GameObject::Create("Daily");
            auto* backend = platform::GameObject::Create("Backend")->AddComponent<game::BackendManager>();
            // Bound to the back end made just above, so it has to be created inside the scene's
            // build function.
            reloj = std::make_unique<testsupport::ScriptedClock>(*backend);
            clock = platform::GameObject::Create("Clock")->AddComponent<game::ServerTimeManager>();
            openText = platform::GameObject::Create("OpenText", root)->AddComponent<platform::Text>();
            std::vector<platform::Ref<DailyRewardButton>> refs;
            for (size_t i = 0; i < gifts.size(); ++i) {
                auto* o = platform::GameObject::Create("Cell", root);
                auto* b = o->AddComponent<platform::Button>();
                auto* lock = platform::GameObject::Create("Lock", o);
                auto* got = platform::GameObject::Create("Got", o);
                auto* day = platform::GameObject::Create("Day", o)->AddComponent<platform::Text>();
                cells.push_back(o->AddComponentWith<DailyRewardButton>([&](DailyRewardButton& c) {
                    c._goldAmount = gifts[i].first;
                    c._gemAmount = gifts[i].second;
                    c._rewardButton = b;
                    c._availabilityToggle = lock;
                    c._obtainedContainer = got;
                    c._dayText = day;
                }));
                // Same order as cells, so index i in a test is also the manager's reward index i.
                refs.push_back(cells.back());
            }
            m = root->AddComponentWith<DailyRewardManager>([&](DailyRewardManager& d) {
                d._rewardButtons = refs;
                d._openButtonText = openText;
            });
        });
        h->LoadNow("Menu");
        h->Frames(1);  // the clock starts its own check first
        // When offline the clock is left unset, and a test can still call reloj->Set later to go
        // online. The frame that follows lets the manager see the new time.
        if (online) reloj->Set(now);
        h->Frames(1);
    }
    bool Obtained(size_t i) const { return cells[i]->_obtainedContainer.Get()->activeSelf(); }
    // Reads the other way round from the field's name: the object is a lock cover, and active
    // means the gift is closed.
    bool Locked(size_t i) const { return cells[i]->_availabilityToggle.Get()->activeSelf(); }
};

class DailyGift : public ::testing::Test {
protected:
    // These statics outlive a test. Index 0 with a zero claim time is a save that has never
    // claimed. SetUp runs once per test, so tests that loop over several saves set the fields
    // themselves.
    void SetUp() override {
        game::GlobalData::dailyRewardIndex = 0;
        game::GlobalData::initialDailyRewardTime = game::DateTime::Zero();
        game::MngCurrency::Monedas(0);
        game::MngCurrency::Gemas(0);
    }
};

TEST_F(DailyGift, NewSaveIsReadyOnceTheServerClockIsValid) {
    Calendar c({{50, 0}, {0, 5}, {100, 10}}, false);
    EXPECT_FALSE(c.m->timeChecked);
    // Without a server time there is no wait to report, yet nothing can be claimed either:
    // HasToWait being false is not enough to mean ready.
    EXPECT_FALSE(c.m->HasToWait());
    EXPECT_FALSE(c.cells[0]->CanGetReward());
    EXPECT_EQ(c.openText->text, game::LanguageManager::Trad("offline"));
    // Called directly, past the button, to show that OnReward itself refuses the claim.
    c.cells[0]->OnReward();
    EXPECT_EQ(game::MngCurrency::Monedas(), 0);

    c.reloj->Set(kNow);
    c.h->Frames(1);
    EXPECT_TRUE(c.m->timeChecked);
    EXPECT_FALSE(c.m->HasToWait());
    EXPECT_TRUE(c.cells[0]->CanGetReward());
    EXPECT_FALSE(c.Locked(0));
    EXPECT_FALSE(c.cells[1]->CanGetReward());
    EXPECT_EQ(c.openText->text, game::LanguageManager::Trad("daily_available"));
    // Day labels count from one, so cell index 1 reads day 2.
    EXPECT_EQ(c.cells[1]->_dayText.Get()->text, game::LanguageManager::Trad("day") + " 2");
}

TEST_F(DailyGift, ClaimPaysSavesAndWaitsTwentyTwoHours) {
    Calendar c({{50, 0}, {0, 5}, {100, 10}}, true);
    ASSERT_TRUE(c.cells[0]->CanGetReward());
    c.cells[0]->_rewardButton.Get()->Click();
    EXPECT_EQ(game::MngCurrency::Monedas(), 50);
    EXPECT_EQ(c.m->RewardIndex(), 1);
    EXPECT_EQ(game::GlobalData::dailyRewardIndex, 1);
    // The clock has moved on a little since kNow, so the stored claim may be up to a second later.
    EXPECT_LE(game::GlobalData::initialDailyRewardTime.seconds - kNow.seconds, 1);
    EXPECT_TRUE(c.m->HasToWait());
    EXPECT_TRUE(c.Obtained(0));
    EXPECT_FALSE(c.cells[0]->CanGetReward());
    // The index already points at this cell, but the wait keeps it closed.
    EXPECT_FALSE(c.cells[1]->CanGetReward());
    // A claimed cell cannot pay twice.
    c.cells[0]->OnReward();
    EXPECT_EQ(game::MngCurrency::Monedas(), 50);
    // 22 hours x 3600 = 79200 seconds, with two seconds of slack for the frames run since the
    // claim.
    EXPECT_NEAR(c.m->RemainingTime(), 79200.f, 2.f);
}

TEST_F(DailyGift, RestartRecomputesTheWaitFromTheStoredClaim) {
    struct Row {
        const char* what;
        // Seconds from the claim to kNow. A negative value puts the claim in the server's future:
        // -3600 would leave 82800 s, or 23 hours, but the wait is capped at the full 22.
        std::int64_t sinceClaim;
        bool waits;
        const char* countdown;
    };
    const Row rows[] = {
        {"just claimed", 0, true, "22:00:00"},
        {"one second short", 79199, true, "00:00:01"},
        {"3725 s left", 79200 - 3725, true, "01:02:05"},
        {"exactly due", 79200, false, nullptr},
        {"days without playing", 5 * 86400, false, nullptr},
        {"claim ahead of the server", -3600, true, "22:00:00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        game::GlobalData::dailyRewardIndex = 1;
        game::GlobalData::initialDailyRewardTime = kNow.AddSeconds(-r.sinceClaim);
        // A new scene for each row plays the part of a restart: only the GlobalData values carry
        // over.
        Calendar c({{50, 0}, {0, 5}, {100, 10}}, true);
        EXPECT_EQ(c.m->HasToWait(), r.waits);
        EXPECT_EQ(c.cells[1]->CanGetReward(), !r.waits);
        EXPECT_TRUE(c.Obtained(0));
        EXPECT_FALSE(c.Obtained(1));
        if (r.countdown) {
            // Set up before the clock's first frame, so the countdown may be a frame in.
            EXPECT_EQ(DailyRewardManager::FormatCountdown(c.m->RemainingTime() + 0.5f), r.countdown);
        }
    }
}

TEST_F(DailyGift, CountdownEndsWithTheGiftReady) {
    game::GlobalData::initialDailyRewardTime = kNow.AddSeconds(-(79200 - 2));
    Calendar c({{50, 0}, {0, 5}}, true);
    ASSERT_TRUE(c.m->HasToWait());
    // The last two digits are left out because a frame or two of the two seconds may already be
    // gone.
    EXPECT_EQ(c.openText->text.substr(0, 6), "00:00:");
    c.h->Seconds(2.5);
    EXPECT_FALSE(c.m->HasToWait());
    EXPECT_TRUE(c.cells[0]->CanGetReward());
    EXPECT_EQ(c.openText->text, game::LanguageManager::Trad("daily_available"));
}

// Fractions are cut, not rounded (59.9 gives 59), and hours do not wrap at a day: 360000 / 3600 =
// 100, which takes three digits.
TEST(DailyGiftFormat, TwoDigitParts) {
    const std::pair<float, const char*> rows[] = {
        {3725.f, "01:02:05"}, {0.f, "00:00:00"}, {59.9f, "00:00:59"}, {79200.f, "22:00:00"}, {360000.f, "100:00:00"}};
    for (const auto& [s, text] : rows) EXPECT_EQ(DailyRewardManager::FormatCountdown(s), text) << s;
}

// Claiming index 2 of three cells wraps the index to 0 and clears the claimed marks. Cell 0 is
// locked as well, because the new claim starts another wait.
TEST_F(DailyGift, LastCellStartsTheCalendarOver) {
    game::GlobalData::dailyRewardIndex = 2;
    Calendar c({{50, 0}, {0, 5}, {100, 10}}, true);
    ASSERT_TRUE(c.cells[2]->CanGetReward());
    c.cells[2]->OnReward();
    EXPECT_EQ(game::MngCurrency::Monedas(), 100);
    EXPECT_EQ(game::MngCurrency::Gemas(), 10);
    EXPECT_EQ(c.m->RewardIndex(), 0);
    EXPECT_EQ(game::GlobalData::dailyRewardIndex, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.Locked(i)) << i;
        EXPECT_FALSE(c.Obtained(i)) << i;
    }
}

// With three cells, 3 is just past the end and 7 far beyond it. Both restart at index 0, while the
// later cells still show as claimed. The claim time stays zero, so the first cell is ready at
// once.
TEST_F(DailyGift, StoredIndexPastTheEndShowsAllClaimedAndRestarts) {
    for (int stored : {3, 7}) {
        SCOPED_TRACE(stored);
        game::GlobalData::dailyRewardIndex = stored;
        Calendar c({{50, 0}, {0, 5}, {100, 10}}, true);
        EXPECT_EQ(c.m->RewardIndex(), 0);
        EXPECT_TRUE(c.Obtained(1));
        EXPECT_TRUE(c.Obtained(2));
        EXPECT_TRUE(c.cells[0]->CanGetReward());
    }
}

}  // namespace
