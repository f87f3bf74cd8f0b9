#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/NetworkReachability.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

const DateTime kNoon = DateTime::FromCivil(2026, 3, 4, 12, 0, 0);

// A back end whose time service is up or down, answering at once or when told.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkReachability::probe = nullptr;
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Clock", [this] {
            backend = platform::GameObject::Create("Backend")->AddComponent<BackendManager>();
            backend->timeService = [this](BackendManager& b) {
                ++requests;
                if (deferred || (deferFrom && requests >= deferFrom)) return;
                b.AnswerServerTime(serviceUp ? std::optional<DateTime>(now) : std::nullopt);
            };
            clock = platform::GameObject::Create("Clock")->AddComponent<ServerTimeManager>();
        });
    }
    void TearDown() override {
        h.reset();
        NetworkReachability::probe = nullptr;
        platform::Time::SetTimeScale(1);
    }
    void Boot() { ASSERT_TRUE(h->LoadNow("Clock")); h->Frames(1); }
    std::int64_t Ahead() const { return clock->STime().seconds - now.seconds; }

    std::unique_ptr<testsupport::Harness> h;
    BackendManager* backend = nullptr;
    ServerTimeManager* clock = nullptr;
    bool serviceUp = true;
    bool deferred = false;
    int deferFrom = 0;  // this request and the later ones wait to be answered by hand
    DateTime now = kNoon;
    int requests = 0;
    platform::LogCapture log;
};

TEST_F(ClockTest, AnAnsweredStartIsOnlineAtTheServiceTime) {
    Boot();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(clock->Online());
    EXPECT_FALSE(clock->Checking());
    EXPECT_LE(Ahead(), 1);
    h->Seconds(20);
    EXPECT_EQ(requests, 1);  // one answer is enough; the clock runs on its own
    EXPECT_NEAR(static_cast<double>(Ahead()), 20, 1);
}

TEST_F(ClockTest, WithoutTheBackEndItAsksAgainAtOnceAndLooksEveryFiveSeconds) {
    struct Caso {
        const char* name;
        bool network;  // false: the device reports no network, the service is never reached
        bool service;  // false: the request reaches a service that fails
    };
    const Caso casos[] = {{"no network", false, true}, {"service down", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        requests = 0;
        bool network = c.network;
        NetworkReachability::probe = [&network] { return network; };
        serviceUp = c.service;
        Boot();
        EXPECT_FALSE(clock->Online());
        EXPECT_TRUE(log.Contains("*** OnServerUnavailable ***"));
        // The failure asks again at once, and the check stays under way.
        EXPECT_EQ(requests, c.network ? 2 : 0);
        for (int s = 0; s < 16; ++s) {
            EXPECT_TRUE(clock->Checking()) << s;
            h->Seconds(1);
        }
        EXPECT_FALSE(clock->Online());
        EXPECT_EQ(requests, c.network ? 5 : 0);  // at 0, 0, 5, 10 and 15 s

        // Back at about 16 s: the look at 20 s sees the failure of 15 s and asks
        // again, and the look at 25 s takes that answer.
        network = true;
        serviceUp = true;
        now = kNoon.AddSeconds(600);
        h->Seconds(8.8);
        EXPECT_FALSE(clock->Online());
        EXPECT_TRUE(clock->Checking());
        h->Seconds(0.4);
        EXPECT_TRUE(clock->Online());
        EXPECT_FALSE(clock->Checking());
        EXPECT_NEAR(static_cast<double>(Ahead()), 5, 1);  // answered at 20 s, running since
    }
}

TEST_F(ClockTest, AnAnswerDuringTheWaitIsTakenWhenTheWaitEndsAndRunsFromItsArrival) {
    serviceUp = false;
    deferFrom = 2;
    Boot();
    ASSERT_EQ(requests, 2);
    // The retry asked at 0 s is answered at 2 s, and looked at only at 5 s.
    h->Seconds(2);
    backend->AnswerServerTime(now);
    h->Seconds(2.8);
    EXPECT_FALSE(clock->Online());
    EXPECT_TRUE(clock->Checking());
    EXPECT_EQ(requests, 2);
    h->Seconds(0.4);
    EXPECT_TRUE(clock->Online());
    EXPECT_FALSE(clock->Checking());
    EXPECT_NEAR(static_cast<double>(Ahead()), 3, 1);
}

TEST_F(ClockTest, TheTimeRunsWithScaledForegroundFramesOnly) {
    struct Caso {
        float timeScale;
        bool background;
        int advance;
    };
    const Caso casos[] = {{1, false, 10}, {0.5f, false, 5}, {0, false, 0}, {1, true, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.timeScale * 10 + c.background);
        TearDown();
        SetUp();
        Boot();
        std::int64_t before = clock->STime().seconds;
        platform::Time::SetTimeScale(c.timeScale);
        if (c.background) h->engine().SetApplicationPaused(true);
        h->Seconds(10);
        if (c.background) h->engine().SetApplicationPaused(false);
        platform::Time::SetTimeScale(1);
        EXPECT_NEAR(static_cast<double>(clock->STime().seconds - before), c.advance, 1);
        EXPECT_TRUE(clock->Online());
    }
}

TEST_F(ClockTest, CheckAgainKeepsTheRunningClockUntilTheNewAnswer) {
    Boot();
    h->Seconds(3);
    deferred = true;
    const int asked = requests;
    clock->CheckAgain();
    EXPECT_TRUE(log.Contains("*** CheckAgain ***"));
    EXPECT_EQ(requests - asked, 1);
    EXPECT_TRUE(clock->Checking());
    h->Seconds(2);
    EXPECT_TRUE(clock->Online());
    EXPECT_NEAR(static_cast<double>(Ahead()), 5, 1);  // stale, still running

    now = kNoon.AddSeconds(3600);
    backend->AnswerServerTime(now);
    h->Frames(1);
    EXPECT_FALSE(clock->Checking());
    EXPECT_TRUE(clock->Online());
    EXPECT_LE(Ahead(), 1);

    // A failed refresh takes the clock offline.
    deferred = false;
    serviceUp = false;
    clock->CheckAgain();
    EXPECT_FALSE(clock->Online());
}

TEST_F(ClockTest, RepeatedChecksWhileOfflineKeepOneRetryGoing) {
    serviceUp = false;
    Boot();
    for (int i = 0; i < 4; ++i) {
        clock->CheckAgain();
        h->Seconds(1);
    }
    int base = requests;
    h->Seconds(20);
    EXPECT_EQ(requests - base, 4);  // one request per 5 s, however many checks were asked
}

TEST_F(ClockTest, ASecondClockRemovesItself) {
    Boot();
    auto* other = platform::GameObject::Create("Other");
    other->AddComponent<ServerTimeManager>();
    h->Frames(1);
    EXPECT_EQ(ServerTimeManager::Instance(), clock);
    EXPECT_EQ(other->GetComponent<ServerTimeManager>(), nullptr);
}

TEST(BackendTime, ARequestClearsTheFlagsAndTheAnswerSetsThem) {
    testsupport::Harness h;
    auto* b = platform::GameObject::Create("Backend")->AddComponent<BackendManager>();
    b->AskForServerTime();  // no service: unavailable at once
    EXPECT_TRUE(b->TimeUpdated());
    EXPECT_TRUE(b->TimeFailure());

    b->timeService = [](BackendManager&) {};  // answers later
    b->AskForServerTime();
    EXPECT_FALSE(b->TimeUpdated());
    EXPECT_FALSE(b->TimeFailure());
    b->AnswerServerTime(kNoon);
    EXPECT_TRUE(b->TimeUpdated());
    EXPECT_FALSE(b->TimeFailure());
    EXPECT_EQ(b->ServerTime(), kNoon);
    b->AnswerServerTime(std::nullopt);
    EXPECT_TRUE(b->TimeFailure());
    EXPECT_EQ(b->ServerTime(), kNoon);  // a failure keeps the last time answered
}

}  // namespace
}  // namespace game
