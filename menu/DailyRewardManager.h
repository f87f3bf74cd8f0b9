#pragma once
// The daily gift calendar. Its own work fills in the calendar; here only what
// the menu hub reads and calls at its opening.
#include "platform/engine/GameObject.h"

namespace game {

class DailyRewardManager : public platform::Component {
public:
    static DailyRewardManager* Instance() { return instance_; }

    DailyRewardManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // The next gift is not claimable yet.
    bool hasToWait = false;
    // The calendar has server time and has computed its wait; until then
    // `hasToWait` says nothing.
    bool timeChecked = false;
    void OpenPopUp() { ++aperturas; }
    int aperturas = 0;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline DailyRewardManager* instance_ = nullptr;
};

}  // namespace game
