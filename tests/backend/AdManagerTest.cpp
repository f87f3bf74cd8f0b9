// The ads client on the embedded simulated service: unforced videos grant at
// once, forced ones answer through the video's events in a later frame, the
// banner is single, and the app-open ad shows on the return to the foreground.
#include <gtest/gtest.h>

#include "backend/AdManager.h"
#include "platform/hosted/Ads.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;
using platform::Ads;
using Outcome = platform::VideoOutcome;

// The embedded ads service is shared by the whole process, so its counters, switches and banners
// are reset on both sides of each test. The manager under test is created by the scene's builder
// and reached through the raw pointer that the scene fills in.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ads::Embedded().Reset();
        h.Scene("Ads", [this] { ads = platform::GameObject::Create("Ads")->AddComponent<AdManager>(); });
        h.LoadNow("Ads");
    }
    void TearDown() override { Ads::Embedded().Reset(); }
    // An id of 0 means that nothing is loaded, so this waits until both kinds of ad have an id.
    // The assertion inside only leaves this helper, not the test that called it.
    void Preload() { ASSERT_TRUE(h.RunUntil([this] { return ads->rewardedAd && ads->appOpenAd; }, 10)); }

    // Counts rather than flags, so a callback that runs twice, or two callbacks for one video,
    // fail the comparison.
    struct Heard {
        int finished = 0, error = 0, cancelled = 0;
        bool operator==(const Heard&) const = default;
    };
    void Show(Heard& heard, bool force) {
        ads->ShowVideoReward([&] { ++heard.finished; }, [&] { ++heard.error; }, [&] { ++heard.cancelled; }, force);
    }

    testsupport::Harness h;
    AdManager* ads = nullptr;
};

TEST_F(AdsTest, AnUnforcedVideoGrantsBeforeTheCallReturnsAndShowsNothing) {
    // The pass with nothing loaded has to come first, since nothing unloads the ads once Preload
    // has run.
    for (bool loaded : {false, true}) {
        if (loaded) Preload();
        for (Outcome o : {Outcome::Finished, Outcome::Error, Outcome::Cancelled}) {
            Ads::Embedded().nextOutcome = o;
            Heard heard;
            Show(heard, false);
            EXPECT_EQ(heard, (Heard{1, 0, 0}));
            // A few more frames give a late second callback the chance to show up in the counts.
            h.Frames(3);
            EXPECT_EQ(heard, (Heard{1, 0, 0}));
        }
    }
    EXPECT_EQ(Ads::Embedded().shows, 0);
    EXPECT_FALSE(ads->ViewingAds);
}

TEST_F(AdsTest, AForcedVideoRunsOnlyTheCallbackOfHowItEndedAndTheNextOneLoads) {
    struct Case {
        Outcome outcome;
        Heard heard;
    };
    Preload();
    for (const Case& c : {Case{Outcome::Finished, {1, 0, 0}}, Case{Outcome::Cancelled, {0, 0, 1}},
                          Case{Outcome::Error, {0, 1, 0}}, Case{Outcome::Finished, {1, 0, 0}}}) {
        // No return of the focus is played here, so the flag is lowered by hand; otherwise the
        // check after Show would pass on what the previous case left.
        ads->ViewingAds = false;
        Ads::Embedded().nextOutcome = c.outcome;
        // Kept to prove that the ad on offer after the video is a new one and not the id just
        // used.
        int shown = ads->rewardedAd;
        Heard heard;
        Show(heard, true);
        EXPECT_TRUE(ads->ViewingAds);
        EXPECT_EQ(heard, Heard{});  // the service answers later
        h.Frames(4);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(ads->gotRewarded, c.outcome == Outcome::Finished);
        EXPECT_TRUE(ads->ViewingAds);  // until the focus comes back
        EXPECT_NE(ads->rewardedAd, shown);
        EXPECT_TRUE(Ads::Embedded().CanShow(ads->rewardedAd));
    }
}

TEST_F(AdsTest, AForcedVideoThatCannotShowReportsTheErrorAtOnceAndReloads) {
    // Nothing loaded at all: the error now, and the start sequence runs again.
    Ads::Embedded().failLoads = true;
    // Loads already fail while these first frames run, so the start sequence ends with no rewarded
    // ad.
    h.Frames(4);
    EXPECT_EQ(ads->rewardedAd, 0);
    Ads::Embedded().failLoads = false;
    Heard heard;
    Show(heard, true);
    EXPECT_EQ(heard, (Heard{0, 1, 0}));
    EXPECT_FALSE(ads->ViewingAds);
    // Loads work again by now, and it is the failed Show that started them, so this wait also
    // checks the reload.
    Preload();

    // Loaded but already on screen: the second caller hears the error at once,
    // and the first still hears how its video ended.
    Heard first, second;
    // Both calls come before any frame runs, so the first video is still up when the second is
    // asked for.
    Show(first, true);
    Show(second, true);
    EXPECT_EQ(second, (Heard{0, 1, 0}));
    h.Frames(4);
    EXPECT_EQ(first, (Heard{1, 0, 0}));
    EXPECT_EQ(second, (Heard{0, 1, 0}));
    EXPECT_TRUE(Ads::Embedded().CanShow(ads->rewardedAd));
}

TEST_F(AdsTest, OneBannerAtATimeAndDestroyingNoneDoesNothing) {
    struct Case {
        BannerPosition first, second;
    };
    for (const Case& c : {Case{BannerPosition::Bottom, BannerPosition::Center},
                          Case{BannerPosition::Center, BannerPosition::Bottom}}) {
        ads->RequestBanner(c.first);
        // The second request changes nothing: there is still one banner, at the first one's
        // position.
        ads->RequestBanner(c.second);
        ASSERT_EQ(Ads::Embedded().banners.size(), 1u);
        EXPECT_EQ(Ads::Embedded().banners.begin()->second, c.first);
        // Set by hand so that the 0 read after DestroyBanner is known to come from the destroy.
        AdManager::bannerHeight = 250;
        ads->DestroyBanner();
        EXPECT_TRUE(Ads::Embedded().banners.empty());
        EXPECT_EQ(AdManager::GetBannerHeight(), 0);
        ads->DestroyBanner();
        EXPECT_TRUE(Ads::Embedded().banners.empty());
    }
    ads->RequestBanner();
    EXPECT_EQ(Ads::Embedded().banners.begin()->second, BannerPosition::Bottom);
    EXPECT_FALSE(AdManager::IsBannerHeightAssigned());  // never measured
}

TEST_F(AdsTest, TheAppOpenAdShowsOnReturnToTheForegroundOnlyWhenLoaded) {
    Preload();
    // Going to the background shows nothing and uses nothing up; the ad is spent on the way back.
    Ads::Embedded().SetForeground(false);
    EXPECT_EQ(Ads::Embedded().shows, 0);
    EXPECT_TRUE(ads->IsAdAvailable());
    int shown = ads->appOpenAd;
    Ads::Embedded().SetForeground(true);
    EXPECT_EQ(Ads::Embedded().shows, 1);
    EXPECT_FALSE(ads->IsAdAvailable());
    h.Frames(4);  // closed, so another one loads
    EXPECT_NE(ads->appOpenAd, shown);
    EXPECT_TRUE(ads->IsAdAvailable());

    // Subscribed once however often it loads.
    ads->LoadAppOpenAd();
    h.Frames(2);
    // One show came before this, so a total of 2 means that the extra load did not add another
    // show for the same return.
    Ads::Embedded().SetForeground(true);
    EXPECT_EQ(Ads::Embedded().shows, 2);

    // None loaded: nothing happens.
    h.Frames(4);
    Ads::Embedded().failLoads = true;
    // A load that fails leaves no ad available, so the next return to the foreground has nothing
    // to show and the total stays at 2.
    ads->LoadAppOpenAd();
    h.Frames(2);
    EXPECT_FALSE(ads->IsAdAvailable());
    Ads::Embedded().SetForeground(true);
    EXPECT_EQ(Ads::Embedded().shows, 2);
}

TEST_F(AdsTest, InterstitialsShowNothingAndASecondManagerRemovesOnlyItself) {
    int finished = 0, opened = 0;
    // The first callback runs within the call, so whoever waits for the interstitial goes on at
    // once; the second one does not run.
    ads->ShowInterstitial([&] { ++finished; }, [&] { ++opened; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(opened, 0);
    ads->RequestInterstitial();
    ads->SetTimeToShow(600);
    EXPECT_EQ(ads->timeToShow, 600);
    EXPECT_EQ(Ads::Embedded().shows, 0);

    auto* other = platform::GameObject::Create("Other");
    other->AddComponent<AdManager>();
    // The duplicate component is gone after a frame, while the object that carried it stays in the
    // scene.
    h.Frames(1);
    EXPECT_EQ(AdManager::Instance(), ads);
    EXPECT_EQ(other->GetComponent<AdManager>(), nullptr);
    EXPECT_NE(h.engine().FindObject("Other"), nullptr);
}

}  // namespace
