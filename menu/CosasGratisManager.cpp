/*
 * Drives the free-reward chain from the saved global data and the server clock. Reset darkens the
 * slots and starts a routine that polls until the clock is online, then StartManager rebuilds the
 * slot flags and the countdown from the saved index and start time. SetActiveNext moves the lit
 * slot on and saves. The RestTime routine rewrites the remaining-time text while the clock is
 * online, and once the wait is over it puts the chain back on the first slot.
 */
#include "menu/CosasGratisManager.h"

#include <cstdio>

#include "backend/NotificationManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/GlobalData.h"
#include "services/LanguageManager.h"

namespace game {

namespace {
bool ClockOnline() {
    ServerTimeManager* clock = ServerTimeManager::Instance();
    return clock && clock->Online();
}
}  // namespace

std::string CosasGratisManager::FormatRemaining(std::int64_t seconds) {
    // A negative wait is shown as 00:00:00; 14700 seconds gives 04:05:00.
    if (seconds < 0) seconds = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600 % 24),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buffer;
}

bool CosasGratisManager::IsAnyButtonAvailable() const {
    for (bool r : rewards)
        if (r) return true;
    return false;
}

void CosasGratisManager::StopRoutines() {
    // An id of 0 means that no routine is running.
    if (startRoutine_) StopCoroutine(startRoutine_);
    if (countdown_) StopCoroutine(countdown_);
    startRoutine_ = countdown_ = 0;
}

void CosasGratisManager::Reset() {
    ++resets;
    StopRoutines();
    rewards.fill(false);
    timeLeft = LanguageManager::Trad("offline");
    startRoutine_ = StartCoroutine(WaitForClock());
}

platform::Routine CosasGratisManager::WaitForClock() {
    while (!ClockOnline()) co_await platform::NextFrame{};
    startRoutine_ = 0;
    StartManager();
}

std::int64_t CosasGratisManager::Elapsed() const {
    // Uses the clock without a null check, so callers must have seen ClockOnline() return true
    // first.
    return ServerTimeManager::Instance()->STime().seconds - GlobalData::initialRewardTime.seconds;
}

void CosasGratisManager::Remind(int minutes) {
    // A chain that ran out while the game was closed needs no reminder.
    if (minutes <= 0) return;
    if (NotificationManager* n = NotificationManager::Instance())
        n->SetNewNotification(minutes, LanguageManager::Trad("notification_free_stuff"));
}

void CosasGratisManager::StartCountdown() {
    if (countdown_) StopCoroutine(countdown_);
    countdown_ = StartCoroutine(RestTime());
}

void CosasGratisManager::StartManager() {
    rewards.fill(false);
    if (GlobalData::rewardChainActivated) {
        if (ServerTimeManager::Instance()->STime() > GlobalData::initialRewardTime) {
            // The reminder covers only what is left of the wait: with 4 hours to restart and 5400
            // seconds elapsed it is 240 - 90 = 150 minutes.
            Remind(timeToRestart * 60 - static_cast<int>(Elapsed() / 60));
            int i = GlobalData::currentRewardIndex;
            // After the last claim the saved index equals kSlots, so no slot is lit and only the
            // countdown runs.
            if (i >= 0 && i < kSlots) rewards[i] = true;
            StartCountdown();
            return;
        }
        // A saved start that is not before the server time cannot be counted from, so the chain is
        // dropped and begins again at the first slot.
        GlobalData::currentRewardIndex = 0;
        GlobalData::rewardChainActivated = false;
        GlobalData::SaveDataFromOutside();
    }
    GlobalData::currentRewardIndex = 0;
    timeLeft.clear();
    rewards[0] = true;
}

platform::Routine CosasGratisManager::RestTime() {
    const std::int64_t total = static_cast<std::int64_t>(timeToRestart) * 3600;
    for (;;) {
        // The clock can drop out while counting; the last text stays meanwhile.
        if (ClockOnline()) {
            std::int64_t elapsed = Elapsed();
            if (elapsed >= total) break;
            timeLeft = LanguageManager::Trad("free_stuff_restarts_in") + " " + FormatRemaining(total - elapsed);
        }
        co_await platform::NextFrame{};
    }
    countdown_ = 0;
    timeLeft.clear();
    GlobalData::currentRewardIndex = 0;
    GlobalData::rewardChainActivated = false;
    GlobalData::SaveDataFromOutside();
    rewards.fill(false);
    rewards[0] = true;
}

bool CosasGratisManager::SetActiveNext() {
    if (!ClockOnline()) return false;
    if (!GlobalData::rewardChainActivated) {
        // The first claim fixes the start time; later claims leave it alone, so they do not
        // lengthen the wait.
        GlobalData::rewardChainActivated = true;
        GlobalData::initialRewardTime = ServerTimeManager::Instance()->STime();
        Remind(timeToRestart * 60);
        StartCountdown();
    }
    int& i = GlobalData::currentRewardIndex;
    // An exhausted chain stays at its end.
    if (i >= 0 && i < kSlots) {
        // Claiming slot 0 lights slot 1; claiming slot 3 moves the index to 4 and leaves every
        // slot dark until the restart.
        rewards[i] = false;
        ++i;
        if (i < kSlots) rewards[i] = true;
    }
    GlobalData::SaveDataFromOutside();
    return true;
}

bool CosasGratisManager::CanClaim() const { return ClockOnline(); }

}  // namespace game
