#pragma once
// The ads client. Only what the editor's save dialog and the level's dialogs
// ask for; the ads work fills in the rest. An unforced rewarded video grants at
// once; a forced one answers in the next frame with `nextVideo`.
#include <functional>

#include "platform/engine/GameObject.h"

namespace game {

enum class BannerPosition { Top, Center, Bottom };

class AdManager : public platform::Component {
public:
    static AdManager* Instance() { return instance_; }

    enum class VideoOutcome { Finished, Error, Cancelled };

    void DestroyBanner() {
        ++bannersQuitados;
        bannerShown = false;
    }
    void RequestBanner(BannerPosition) { bannerShown = true; }
    void ShowVideoReward(std::function<void()> onReward, std::function<void()> onFail,
                         std::function<void()> onCancel, bool forceShow) {
        ++videosAsked;
        if (!forceShow) {
            if (onReward) onReward();
            return;
        }
        VideoOutcome outcome = nextVideo;
        Invoke(
            [=] {
                const std::function<void()>& answer = outcome == VideoOutcome::Finished ? onReward
                                                      : outcome == VideoOutcome::Error  ? onFail
                                                                                        : onCancel;
                if (answer) answer();
            },
            0, true);
    }

    int bannersQuitados = 0;
    bool bannerShown = false;
    int videosAsked = 0;
    VideoOutcome nextVideo = VideoOutcome::Finished;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AdManager* instance_ = nullptr;
};

}  // namespace game
