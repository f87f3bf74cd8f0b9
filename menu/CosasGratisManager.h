#pragma once
// The free-stuff chain: four reward slots claimed in order, each by a video.
// The first claim starts a restart timer on the server clock; when it runs out
// the chain starts over at the first slot. The state lives in the global data.
#include <array>
#include <cstdint>
#include <string>

#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace game {

class CosasGratisManager : public platform::Component {
public:
    static constexpr int kSlots = 4;

    static CosasGratisManager* Instance() { return instance_; }

    CosasGratisManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // After every save load: back to offline until the server clock is valid.
    void Reset();
    // Advances the chain at a claim and saves it with everything the claim
    // put in the save tree; false (nothing moved, nothing saved) without a
    // valid server clock.
    bool SetActiveNext();
    // A claim can move the chain on: the server clock is valid.
    bool CanClaim() const;
    const std::string& GetTimeLeft() const { return timeLeft; }
    bool IsAnyButtonAvailable() const;

    // "HH:MM:SS", the hours within a day: a wait of 25 h reads 01:00:00.
    static std::string FormatRemaining(std::int64_t seconds);

    int timeToRestart = 4;  // hours
    std::array<bool, kSlots> rewards{};
    std::string timeLeft;
    int resets = 0;

protected:
    void Awake() override {
        if (platform::ClaimSingleton(instance_, this, false) && !gameObject()->parent())
            platform::DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    platform::Routine WaitForClock();
    platform::Routine RestTime();
    void StartManager();
    void StartCountdown();
    void StopRoutines();
    void Remind(int minutes);
    std::int64_t Elapsed() const;

    static inline CosasGratisManager* instance_ = nullptr;
    int startRoutine_ = 0;
    int countdown_ = 0;
};

}  // namespace game
