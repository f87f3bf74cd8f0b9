// The window's changes as the running game hears them: a minimised window sends
// the game to the background, and its return asks the server time again and
// shows the app-open ad; a mere focus change does neither.
#include "platform/front/ApplicationState.h"

#include <gtest/gtest.h>

#include "backend/AdManager.h"
#include "backend/ServerTimeManager.h"
#include "content/scenes/Scenes.h"
#include "core/state/GlobalData.h"
#include "platform/hosted/Ads.h"
#include "tests/content/scenes/BootFixture.h"
#include "tests/support/ScriptedClock.h"

namespace {

using namespace game;
using platform::WindowChange;

class ApplicationStateTest : public boottest::BootFixture {
protected:
    // The first scene leads on to the menu by itself, so the test waits up to 1200 frames for it.
    // The service pointers are read only then, once start-up has created them.
    void SetUp() override {
        BootFixture::SetUp();
        platform::Ads::Embedded().Reset();
        ASSERT_TRUE(h->LoadNow(kFirstScene));
        ASSERT_TRUE(h->RunUntil([&] { return h->engine().ActiveSceneName() == "MenuScene"; }, 60 * 20));
        h->Frames(10);
        clock = ServerTimeManager::Instance();
        ads = AdManager::Instance();
        hub = GlobalData::Singleton();
        ASSERT_TRUE(clock && ads && hub);
        ASSERT_TRUE(ads->IsAdAvailable()) << "the app-open ad is preloaded at start";
    }
    void TearDown() override {
        // The embedded ads are shared by the whole process, so they are reset before and after
        // each test to keep outcomes and counts from leaking.
        platform::Ads::Embedded().Reset();
        BootFixture::TearDown();
    }

    ServerTimeManager* clock = nullptr;
    AdManager* ads = nullptr;
    GlobalData* hub = nullptr;
};

TEST_F(ApplicationStateTest, AReturnFromTheBackgroundAsksTheTimeAndShowsTheAppOpenAdOnce) {
    struct Case {
        const char* what;
        std::vector<WindowChange> changes;
        bool viewingAds;  // a full-screen video was showing when the window went away
        int checks, adsShown;
    };
    // Only a return that follows a minimise counts, and only once, whichever of Restored and
    // FocusGained comes first. Coming back from a video skips the time question but still shows
    // the ad, and clears `ViewingAds`.
    const Case cases[] = {
        {"focus lost and regained", {WindowChange::FocusLost, WindowChange::FocusGained}, false, 0, 0},
        {"minimised and restored",
         {WindowChange::FocusLost, WindowChange::Minimized, WindowChange::Restored, WindowChange::FocusGained},
         false, 1, 1},
        {"restored by its focus first",
         {WindowChange::Minimized, WindowChange::FocusGained, WindowChange::Restored}, false, 1, 1},
        {"back from a video", {WindowChange::Minimized, WindowChange::Restored}, true, 0, 1},
        {"restored without having gone", {WindowChange::Restored, WindowChange::FocusGained}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no paused or focus state carries over.
        platform::ApplicationState app(h->engine());
        ads->ViewingAds = c.viewingAds;
        ASSERT_TRUE(BackendManager::Instance);
        // Lives for one case, so `asks` counts only that case's time requests.
        testsupport::ScriptedClock reloj(*BackendManager::Instance, DateTime::FromCivil(2026, 3, 4, 12, 0, 0));
        // The embedded ads keep counting across the cases, so each one compares against the count
        // at its start.
        int shown = platform::Ads::Embedded().shows;
        for (WindowChange change : c.changes) {
            app.On(change);
            if (change == WindowChange::Minimized) {
                EXPECT_TRUE(hub->appMinimized) << c.what;
                EXPECT_TRUE(app.paused()) << c.what;
            }
            // A frame after each change lets its effects happen before the next, so a pair such as
            // Restored and FocusGained would reveal a second ad or request.
            h->Frames(1);
        }
        EXPECT_FALSE(app.paused()) << c.what;
        EXPECT_TRUE(app.focused()) << c.what;
        EXPECT_FALSE(hub->appMinimized) << c.what;
        EXPECT_FALSE(ads->ViewingAds) << c.what;
        EXPECT_EQ(reloj.asks, c.checks) << c.what;
        EXPECT_EQ(platform::Ads::Embedded().shows - shown, c.adsShown) << c.what;
        h->Frames(6);  // the ad closes and the next one loads
        ASSERT_TRUE(ads->IsAdAvailable()) << c.what;
    }
}

}  // namespace
