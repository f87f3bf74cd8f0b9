#pragma once
// The top bar with the gold and gem counters. Lives for the whole run.
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

class UISuperiorManager : public platform::Component {
public:
    static UISuperiorManager* Instance() { return instance_; }

    UISuperiorManager() { wantsUpdate_ = false; }

    platform::Ref<platform::Text> oroText;
    platform::Ref<platform::Text> gemasText;
    platform::Ref<platform::GameObject> currencyObj;

    void Hide() { SetShown(false); }
    void Show() { SetShown(true); }
    bool Shown() const;
    void UpdateOro();
    void UpdateGemas();

protected:
    void Awake() override;
    // The wallet does not call up into the services, so the bar follows it.
    void LateUpdate() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    void SetShown(bool shown);
    std::int64_t shownOro_ = -1, shownGemas_ = -1;
    static inline UISuperiorManager* instance_ = nullptr;
};

}  // namespace game
