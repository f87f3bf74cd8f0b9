#pragma once
// The ads client. Only the banner removal the editor's save dialog asks for and
// whether the focus came back from a full-screen ad; the ads work fills in the
// rest.
#include "platform/engine/GameObject.h"

namespace game {

class AdManager : public platform::Component {
public:
    static AdManager* Instance() { return instance_; }

    void DestroyBanner() { ++bannersQuitados; }
    int bannersQuitados = 0;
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
