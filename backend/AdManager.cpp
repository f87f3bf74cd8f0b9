/*
 * Drives rewarded, app-open and banner ads through integer handles obtained from the platform ad
 * service, where 0 means none is held. StartManager initializes the service, and its answer starts
 * both full-screen loads; each load stores its handle when it is answered. Showing a rewarded
 * video or an app-open ad ends in an event that requests the next one, so the cycle sustains
 * itself. Service callbacks capture a Ref and test it before touching members, because an answer
 * can arrive after the component has gone.
 */
#include "backend/AdManager.h"

#include <memory>

#include "platform/engine/Log.h"

namespace game {

using platform::Log;

namespace {
// Looked up on each call and not cached, so a callback that runs late talks to whichever service
// is current at that moment.
platform::IAdsService& Service() { return platform::Ads::Current(); }
}  // namespace

void AdManager::StartManager() {
    bannerHeight = 0;
    timeToShow = timetoShowBase;
    platform::Ref<AdManager> self = this;
    Service().Initialize([self](const std::vector<platform::AdapterState>& adapters) {
        AdManager* m = self.Get();
        if (!m) return;
        for (const platform::AdapterState& a : adapters) {
            if (a.ready) {
                Log::Message("Adapter: " + a.name + " is initialized.");
            } else {
                Log::Message("Adapter: " + a.name + " not ready.");
                Log::Message("Adaptar Description: " + a.description);
            }
        }
        // Loading starts whatever the adapters reported; one that is not ready is merely logged.
        m->RequestVideoReward();
        Log::Message("|---------------------| INITIALIZE OPEN  AD |---------------------|");
        m->LoadAppOpenAd();
    });
}

void AdManager::RequestVideoReward() {
    // The handle is zeroed before the new load is requested, so until the answer arrives
    // ShowVideoReward sees no ad and not a destroyed one.
    if (rewardedAd) {
        Service().DestroyAd(rewardedAd);
        rewardedAd = 0;
    }
    Log::Message("Loading the rewarded ad.");
    platform::Ref<AdManager> self = this;
    Service().Load(platform::AdKind::Rewarded, VIDEOREWARD_ID, [self](int ad, const std::string& info) {
        AdManager* m = self.Get();
        // Tested before the component, since a failed load leaves nothing to release. The handle
        // stays 0 and no retry is scheduled here; the next forced ShowVideoReward starts one.
        if (!ad) {
            Log::Error("Rewarded ad failed to load an ad with error : " + info);
            return;
        }
        // The ad loaded but its owner is gone, so no member can take the handle and it has to be
        // destroyed here.
        if (!m) {
            Service().DestroyAd(ad);
            return;
        }
        Log::Message("Rewarded ad loaded with response : " + info);
        // A second load may have answered first; keep only the newest.
        if (m->rewardedAd) Service().DestroyAd(m->rewardedAd);
        m->rewardedAd = ad;
    });
}

void AdManager::LoadAppOpenAd() {
    Log::Message("LOAD APP OPEN AD");
    if (appOpenAd) {
        Service().DestroyAd(appOpenAd);
        appOpenAd = 0;
    }
    platform::Ref<AdManager> self = this;
    Service().Load(platform::AdKind::AppOpen, ADOPEN_ID, [self](int ad, const std::string& info) {
        AdManager* m = self.Get();
        if (!ad) {
            Log::Error("app open ad failed to load an ad with error : " + info);
            return;
        }
        if (!m) {
            Service().DestroyAd(ad);
            return;
        }
        Log::Message("App open ad loaded with response : " + info);
        // Two loads can overlap when StartManager runs again; the handle stored by the earlier
        // answer is released before it is overwritten.
        if (m->appOpenAd) Service().DestroyAd(m->appOpenAd);
        m->appOpenAd = ad;
    });
    // This method runs again after each closed app-open ad, so the previous subscription is
    // dropped first. Otherwise one return to the foreground would call OnAppState several times.
    if (appStateSubscription_) Service().UnsubscribeAppState(appStateSubscription_);
    appStateSubscription_ = Service().SubscribeAppState([self](bool foreground) {
        if (AdManager* m = self.Get()) m->OnAppState(foreground);
    });
}

void AdManager::OnAppState(bool foreground) {
    if (!foreground || !IsAdAvailable()) return;
    Log::Message("|---------------------| ShowAppOpenAd |---------------------|");
    ShowAppOpenAd();
}

// The zero test comes first, so the service is not asked about a handle that does not exist.
bool AdManager::IsAdAvailable() const { return appOpenAd && Service().CanShow(appOpenAd); }

void AdManager::ShowAppOpenAd() {
    if (!IsAdAvailable()) return;
    platform::Ref<AdManager> self = this;
    platform::FullScreenEvents events;
    events.closed = [self] {
        // Reloading destroys the ad just shown and requests its successor, ready for a later
        // return to the foreground.
        if (AdManager* m = self.Get()) m->LoadAppOpenAd();
    };
    Service().Show(appOpenAd, std::move(events));
}

void AdManager::ShowVideoReward(std::function<void()> actionFinished, std::function<void()> actionOnError,
                                std::function<void()> actionCanceled, bool forceShow) {
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    if (!forceShow) {
        run(actionFinished);
        return;
    }
    // With no video held, the whole start-up runs again, which also reloads the app-open ad, and
    // the caller gets the error callback without waiting for the result.
    if (!rewardedAd) {
        StartManager();
        run(actionOnError);
        return;
    }
    platform::IAdsService& service = Service();
    // A handle exists but the service will not show it, so it is replaced by a fresh load and this
    // attempt counts as an error.
    if (!service.CanShow(rewardedAd)) {
        RequestVideoReward();
        run(actionOnError);
        return;
    }
    ViewingAds = true;
    // Cleared for each show, so a reward earned in an earlier video cannot count for this one.
    gotRewarded = false;
    platform::Ref<AdManager> self = this;
    // The caller hears once: a show that fails after it began is reported as an error.
    auto answered = std::make_shared<bool>(false);
    platform::FullScreenEvents events;
    events.rewarded = [self] {
        if (AdManager* m = self.Get()) m->gotRewarded = true;
    };
    // Shares the answered flag with failedToShow through the shared pointer; whichever event comes
    // first sets it and the other then returns early.
    events.closed = [self, answered, run, actionFinished, actionCanceled] {
        AdManager* m = self.Get();
        if (!m || *answered) return;
        *answered = true;
        // The outcome depends on whether the rewarded event came before this one: rewarded then
        // closed runs actionFinished, closed alone runs actionCanceled.
        bool rewarded = m->gotRewarded;
        // The next video loads only now, so the shown one keeps its closed event.
        m->RequestVideoReward();
        run(rewarded ? actionFinished : actionCanceled);
    };
    events.failedToShow = [self, answered, run, actionOnError] {
        AdManager* m = self.Get();
        if (!m || *answered) return;
        *answered = true;
        m->RequestVideoReward();
        run(actionOnError);
    };
    service.Show(rewardedAd, std::move(events));
}

void AdManager::ShowInterstitial(const std::function<void()>& actionFinished, const std::function<void()>&) {
    Log::Message("ShowInterstitial: no se muestra ningun anuncio");
    if (actionFinished) actionFinished();
}

void AdManager::RequestInterstitial() { Log::Message("RequestInterstitial: no hay anuncio que cargar"); }

void AdManager::RequestBanner(BannerPosition position) {
    // One banner at a time: a second request is ignored, even for another position, until
    // DestroyBanner has zeroed the handle.
    if (banner) return;
    banner = Service().CreateBanner(BANNER_ID, position);
}

void AdManager::DestroyBanner() {
    if (!banner) return;
    Service().DestroyBanner(banner);
    banner = 0;
    bannerHeight = 0;
}

void AdManager::OnDestroy() {
    if (appStateSubscription_) Service().UnsubscribeAppState(appStateSubscription_);
    appStateSubscription_ = 0;
    // Compared before ReleaseSingleton is given instance_; the ad handles are released only by the
    // component that instance_ points to.
    if (instance_ == this) {
        if (banner) Service().DestroyBanner(banner);
        if (rewardedAd) Service().DestroyAd(rewardedAd);
        if (appOpenAd) Service().DestroyAd(appOpenAd);
    }
    platform::ReleaseSingleton(instance_, this);
}

}  // namespace game
