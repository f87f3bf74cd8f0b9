#pragma once
// The ads client. Only the banner removal the editor's save dialog asks for;
// the ads work fills in the rest.
#include "platform/engine/GameObject.h"

namespace game {

class AdManager : public platform::Component {
public:
    static AdManager* Instance() { return instance_; }

    void DestroyBanner() { ++bannersQuitados; }
    int bannersQuitados = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AdManager* instance_ = nullptr;
};

}  // namespace game
