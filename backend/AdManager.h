#pragma once
// The ads client. Keeps one rewarded video and one app-open ad preloaded, shows
// the app-open ad on every return to the foreground and a banner on request.
// No interstitial is ever shown, and a video the caller does not force is
// skipped with its reward granted at once.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/hosted/Ads.h"

namespace game {

using BannerPosition = platform::AdPosition;

class AdManager : public platform::Component {
public:
    using VideoOutcome = platform::VideoOutcome;

    static AdManager* Instance() { return instance_; }

    static inline const std::string VIDEOREWARD_ID = "zq-app-pub-4821903377/7712058391";
    static inline const std::string BANNER_ID = "zq-app-pub-4821903377/3091846624";
    static inline const std::string ADOPEN_ID = "zq-app-pub-4821903377/5518320947";
    static inline const std::string INTERSTITIAL_ID = "zq-app-pub-4821903377/9034417250";

    static inline float bannerHeight = 0;
    static inline bool bannerHeightWasAssigned = false;

    AdManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void StartManager();
    void RequestVideoReward();
    void LoadAppOpenAd();

    // Exactly one of the callbacks runs, or none when the manager is gone first.
    void ShowVideoReward(std::function<void()> actionFinished, std::function<void()> actionOnError,
                         std::function<void()> actionCanceled, bool forceShow);
    void ShowInterstitial(const std::function<void()>& actionFinished, const std::function<void()>& actionOpened = {});
    void RequestInterstitial();
    void SetTimeToShow(float seconds) { timeToShow = seconds; }

    void RequestBanner(BannerPosition position = BannerPosition::Bottom);
    void DestroyBanner();
    static float GetBannerHeight() { return bannerHeight; }
    static bool IsBannerHeightAssigned() { return bannerHeightWasAssigned; }

    bool IsAdAvailable() const;
    void ShowAppOpenAd();

    int rewardedAd = 0;  // 0: none
    int appOpenAd = 0;
    int banner = 0;
    bool gotRewarded = false;
    float timetoShowBase = 15;
    float timeToShow = 15;
    // A full-screen video was shown and the focus has not come back; the global state clears it.
    bool ViewingAds = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void Start() override { StartManager(); }
    void OnDestroy() override;

private:
    void OnAppState(bool foreground);

    static inline AdManager* instance_ = nullptr;
    int appStateSubscription_ = 0;
};

}  // namespace game
