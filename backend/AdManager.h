#pragma once
// Advertising. The ads work fills in the videos and banners; the global state
// only needs to know whether the focus came back from a full-screen ad.
#include "platform/engine/GameObject.h"

namespace game {

class AdManager : public platform::Component {
public:
    static AdManager* Instance() { return instance_; }

    bool ViewingAds = false;

protected:
    void Awake() override {
        wantsUpdate_ = wantsLateUpdate_ = false;
        platform::ClaimSingleton(instance_, this, false);
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AdManager* instance_ = nullptr;
};

}  // namespace game
