/*
 * Checks that each analytics hook appends one named event with ordered string parameters to a
 * static in-memory log, and that this works with or without a component in the scene. The tests
 * call the hooks, then read the log back from its front and back, so they depend on starting with
 * it empty. The last test covers the remote config and store review components, which share the
 * pattern of one instance that a later duplicate does not replace.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/AnalyticsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/hosted/StoreReview.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

class AnalyticsTest : public ::testing::Test {
protected:
    // The event log is static and outlives a test, so it is emptied on both sides: leftovers would
    // break the exact sizes and the front() checks below.
    void SetUp() override { AnalyticsManager::ClearLog(); }
    void TearDown() override { AnalyticsManager::ClearLog(); }
    platform::LogCapture log;
};

TEST_F(AnalyticsTest, EveryHookRecordsItsEventWithoutAnyService) {
    struct Caso {
        std::function<void()> call;
        const char* name;
        Params params;
    };
    // Parameters are compared as an ordered vector of strings, so both order and formatting count:
    // the float 87.5f must read "87.500000", the bool "true" and the int 2500 "2500".
    const Caso casos[] = {
        {[] { AnalyticsManager::AddEventBasic("RopaVideoCancelado"); }, "RopaVideoCancelado", {}},
        {[] { AnalyticsManager::AddEventWithParameters("Revivir_Obtained", "LevelNum", "Level_3"); },
         "Revivir_Obtained", {{"LevelNum", "Level_3"}}},
        {[] { AnalyticsManager::AddEventWithParameters("MonedasCompradas", "OroValue", 2500); }, "MonedasCompradas",
         {{"OroValue", "2500"}}},
        {[] { AnalyticsManager::AddEventSpendVirtualCurrency("Gemas", "gorra_roja", 40); }, "SpendVirtualCurrency",
         {{"currency", "Gemas"}, {"item", "gorra_roja"}, {"value", "40"}}},
        {[] { AnalyticsManager::AddLevelBegin("Brisa", 4, 2); }, "LevelBegin",
         {{"song", "Brisa"}, {"level", "4"}, {"difficulty", "2"}}},
        {[] { AnalyticsManager::AddLevelEnd("Brisa", 4, 2, 3, 87.5f, 123456); }, "LevelEnd",
         {{"song", "Brisa"}, {"level", "4"}, {"difficulty", "2"}, {"stars", "3"}, {"accuracy", "87.500000"},
          {"score", "123456"}}},
        {[] { AnalyticsManager::AddLevelLose("Neon", 1, 1); }, "LevelLose",
         {{"song", "Neon"}, {"level", "1"}, {"difficulty", "1"}}},
        {[] { AnalyticsManager::AddChallengeBegin("neon_nights", true); }, "ChallengeBegin",
         {{"challenge", "neon_nights"}, {"paying", "true"}}},
        {[] { AnalyticsManager::AddChallengeEnd("neon_nights", 3600); }, "ChallengeEnd",
         {{"challenge", "neon_nights"}, {"score", "3600"}}},
        {[] { AnalyticsManager::AddChallengeLose("neon_nights", 2); }, "ChallengeLose",
         {{"challenge", "neon_nights"}, {"level", "2"}}},
    };
    // No component exists here, so the rows prove that the static hooks need no instance.
    ASSERT_EQ(AnalyticsManager::Instance(), nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        AnalyticsManager::ClearLog();
        c.call();
        // Fatal on purpose, since back() on an empty log would be undefined.
        ASSERT_EQ(AnalyticsManager::Log().size(), 1u);
        EXPECT_EQ(AnalyticsManager::Log().back().name, c.name);
        EXPECT_EQ(AnalyticsManager::Log().back().parameters, c.params);
        // The capture is not emptied between rows. The check holds for each row because no name in
        // the table repeats or begins another one.
        EXPECT_TRUE(log.Contains(std::string("Analytics: ") + c.name));
    }
    // Neither of these two start calls may record an event or fill in default values.
    AnalyticsManager::ClearLog();
    AnalyticsManager::StartRecieveingDL();
    GlobalManager::StartManager();
    EXPECT_TRUE(AnalyticsManager::Log().empty());
    EXPECT_TRUE(AnalyticsManager::defaultValues.empty());
}

TEST_F(AnalyticsTest, TheLogKeepsTheLatestEventsOnly) {
    // Ten more than the limit: values 0 to 9 are pushed out, so the front holds 10 and the back
    // total - 1. An unknown parameter reads as an empty string.
    const int total = static_cast<int>(AnalyticsManager::kLogLimit) + 10;
    for (int i = 0; i < total; ++i) AnalyticsManager::AddEventWithParameters("Dia", "Dia", i);
    ASSERT_EQ(AnalyticsManager::Log().size(), AnalyticsManager::kLogLimit);
    EXPECT_EQ(AnalyticsManager::Log().front().Param("Dia"), "10");
    EXPECT_EQ(AnalyticsManager::Log().back().Param("Dia"), std::to_string(total - 1));
    EXPECT_EQ(AnalyticsManager::Log().back().Param("missing"), "");
}

TEST_F(AnalyticsTest, CallsThroughTheFirstScenesComponentLandInTheLogInOrder) {
    testsupport::Harness h;
    auto* a = platform::GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
    ASSERT_EQ(AnalyticsManager::Instance(), a);
    // Calls through the pointer and through the class must land in the same log, in call order.
    a->AddEventSpendVirtualCurrency("monedas", "otros", 100);
    a->AddLevelLose("Neon", 2, 1);
    AnalyticsManager::AddEventWithParameters("ChallengeLose_2", "challenge_name", "neon_nights");
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : AnalyticsManager::Log()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SpendVirtualCurrency", "LevelLose", "ChallengeLose_2"}));
    EXPECT_EQ(AnalyticsManager::Log().front().Param("value"), "100");
    EXPECT_EQ(AnalyticsManager::Log().back().Param("challenge_name"), "neon_nights");
}

TEST_F(AnalyticsTest, RemoteConfigAndReviewAreSingleHooks) {
    testsupport::Harness h;
    // Written before the component exists, so the check below shows the value its creation leaves,
    // not one carried over from earlier.
    RemoteConfigMng::bannerType = RemoteConfigMng::BANNER_TYPE_MENU;
    auto* config = platform::GameObject::Create("Config")->AddComponent<RemoteConfigMng>();
    EXPECT_EQ(RemoteConfigMng::Instance(), config);
    EXPECT_EQ(RemoteConfigMng::bannerType, "both");
    EXPECT_STREQ(RemoteConfigMng::KEY_BANNER, "AND_bannerType");
    platform::RecordingStoreReview store;
    // The hook holds a pointer to a local, so it must be reset before `store` goes out of scope.
    // The checks in between do not return early.
    platform::StoreReview::Install(&store);
    auto* review = platform::GameObject::Create("Review")->AddComponent<StoreReviewManager>();
    review->RequestReview();
    review->RequestReview();
    platform::StoreReview::Install(nullptr);
    EXPECT_EQ(store.requests, 2);
    EXPECT_TRUE(AnalyticsManager::Log().empty());  // a review prompt is no analytics event

    // Second copies of both components; a frame runs before the check, and the first instances
    // must still be the registered ones.
    auto* spare = platform::GameObject::Create("Spare");
    spare->AddComponent<StoreReviewManager>();
    spare->AddComponent<RemoteConfigMng>();
    h.Frames(1);
    EXPECT_EQ(StoreReviewManager::Instance(), review);
    EXPECT_EQ(RemoteConfigMng::Instance(), config);
}

}  // namespace
}  // namespace game
