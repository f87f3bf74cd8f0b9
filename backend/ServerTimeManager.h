#pragma once
// The server clock. The back-end work asks the service for the time; until then
// the clock is offline and callers must not use STime. Between answers the time
// moves on with game time, so it stands still while the game is paused.
#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"

namespace game {

class ServerTimeManager : public platform::Component {
public:
    static ServerTimeManager* Instance() { return instance_; }

    bool Online() const { return online_; }
    DateTime STime() const { return stime_.AddSeconds(static_cast<std::int64_t>(elapsed_)); }
    bool Checking() const { return checking_; }

    // Asks the service again (after a stay in the background, or on a retry).
    void CheckAgain() {
        ++timesChecked;
        checking_ = true;
    }
    // The service's answer.
    void SetServerTime(DateTime now) {
        stime_ = now;
        elapsed_ = 0;
        online_ = true;
        checking_ = false;
    }
    void SetOffline() {
        online_ = false;
        checking_ = false;
    }

    int timesChecked = 0;

protected:
    void Awake() override {
        wantsLateUpdate_ = false;
        platform::ClaimSingleton(instance_, this, false);
    }
    void Update() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline ServerTimeManager* instance_ = nullptr;
    bool online_ = false;
    bool checking_ = false;
    DateTime stime_;
    double elapsed_ = 0;
};

}  // namespace game
