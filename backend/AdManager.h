#pragma once
// Rewarded videos and banners. Stand-in until the ads work lands: an unforced
// video grants at once; a forced one answers in the next frame with the
// outcome set in `nextVideo` (finished by default).
#include <functional>

#include "platform/engine/GameObject.h"

namespace game {

enum class BannerPosition { Top, Center, Bottom };

class AdManager : public platform::Component {
public:
    enum class VideoOutcome { Finished, Error, Cancelled };

    static AdManager* Instance() { return instance_; }

    AdManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void ShowVideoReward(std::function<void()> onReward, std::function<void()> onFail,
                         std::function<void()> onCancel, bool forceShow) {
        ++videosAsked;
        if (!forceShow) {
            if (onReward) onReward();
            return;
        }
        VideoOutcome outcome = nextVideo;
        Invoke([=] {
            const std::function<void()>& answer =
                outcome == VideoOutcome::Finished ? onReward : outcome == VideoOutcome::Error ? onFail : onCancel;
            if (answer) answer();
        }, 0, true);
    }
    void RequestBanner(BannerPosition) { bannerShown = true; }
    void DestroyBanner() {
        bannerShown = false;
        ++bannersQuitados;
    }

    VideoOutcome nextVideo = VideoOutcome::Finished;
    bool bannerShown = false;
    int videosAsked = 0;
    int bannersQuitados = 0;
    // Set while a full-screen ad has the focus; the global state clears it.
    bool ViewingAds = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AdManager* instance_ = nullptr;
};

}  // namespace game
