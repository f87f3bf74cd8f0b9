#pragma once
// The server clock. Daily gifts, the free-stuff chain and timed challenges count
// in server time, never in the device's date. The clock asks the back end once,
// then moves on with the scaled frame time (so it stands still while the game
// is paused and while the application is in the background). While the back
// end cannot be reached the clock is offline: after each failure it asks again
// at once and looks at the answer 5 seconds later. Callers use STime only
// while Online.
#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"

namespace game {

class ServerTimeManager : public platform::Component {
public:
    static constexpr float kRetrySeconds = 5.f;

    static ServerTimeManager* Instance() { return instance_; }

    bool Online() const { return online; }
    DateTime STime() const { return stime.AddSeconds(static_cast<std::int64_t>(elapsed_)); }
    bool Checking() const { return checkingTime; }

    // Asks the time again now, keeping the running clock usable until the
    // answer replaces it. A check already running is replaced, not doubled.
    void CheckAgain();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override { background_ = paused; }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    enum class Phase { Idle, Waiting, Polling };

    // Asks now; looks at the answer after `delay` seconds (at once when not
    // above 0), then every frame until it has come.
    void CheckServerTime(float delay);
    // Looks at the back end's flags; true once the check has ended.
    bool Poll();
    void OnServerAvailable(DateTime now, double age = 0);
    void OnServerUnavailable();

    static inline ServerTimeManager* instance_ = nullptr;
    bool online = false;
    bool checkingTime = false;
    DateTime stime;
    // Scaled seconds run since stime was set; kept apart so fractions add up.
    double elapsed_ = 0;
    bool background_ = false;
    Phase phase_ = Phase::Idle;
    float waitLeft_ = 0;
    // While waiting: the answer has come, and the clock seconds run since.
    bool answered_ = false;
    double answerAge_ = 0;
};

}  // namespace game
