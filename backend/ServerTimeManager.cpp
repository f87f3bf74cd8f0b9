/*
 * Runs a clock from one back-end answer plus the frame time added since. CheckServerTime sends the
 * question and picks a phase, Update drives that phase each frame, and Poll ends the check in
 * OnServerAvailable or OnServerUnavailable. A failure starts the next check itself, so the cycle
 * goes on until an answer succeeds.
 */
#include "backend/ServerTimeManager.h"

#include "backend/BackendManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace game {

void ServerTimeManager::Awake() {
    wantsLateUpdate_ = false;
    platform::ClaimSingleton(instance_, this, false);
}

void ServerTimeManager::Start() {
    online = false;
    CheckServerTime(-1);
}

void ServerTimeManager::Update() {
    const bool counting = !background_;
    // Also runs during a check started by CheckAgain, because online stays true until that check
    // fails.
    if (online && counting) elapsed_ += platform::Time::deltaTime();
    if (phase_ == Phase::Waiting) {
        // An answer that comes during the wait is taken when the wait ends;
        // the time it gave runs on from its arrival meanwhile.
        BackendManager* b = BackendManager::Instance;
        if (answered_ && counting) answerAge_ += platform::Time::deltaTime();
        else if (b && b->TimeUpdated()) answered_ = true;
        // The retry pace is real time: a paused game must not stall the clock's return.
        waitLeft_ -= platform::Time::unscaledDeltaTime();
        if (waitLeft_ <= 0) {
            phase_ = Phase::Polling;
            Poll();
        }
    } else if (phase_ == Phase::Polling) {
        Poll();
    }
}

void ServerTimeManager::CheckAgain() {
    platform::Log::Message("*** CheckAgain ***");
    CheckServerTime(-1);
}

void ServerTimeManager::CheckServerTime(float delay) {
    checkingTime = true;
    answerAge_ = 0;
    BackendManager* b = BackendManager::Instance;
    if (b) b->AskForServerTime();
    // The back end may already have its answer when the call returns, so the flag is read at once
    // and ageing starts with the next Update.
    answered_ = b && b->TimeUpdated();
    if (delay > 0) {
        phase_ = Phase::Waiting;
        waitLeft_ = delay;
    } else {
        phase_ = Phase::Polling;
        Poll();
    }
}

bool ServerTimeManager::Poll() {
    BackendManager* b = BackendManager::Instance;
    // A missing back end falls through and counts as a failure, so it is retried as well.
    if (b && !b->TimeUpdated()) return false;
    if (!b || b->TimeFailure())
        OnServerUnavailable();
    else
        OnServerAvailable(b->ServerTime(), answerAge_);
    return true;
}

void ServerTimeManager::OnServerAvailable(DateTime now, double age) {
    online = true;
    checkingTime = false;
    phase_ = Phase::Idle;
    stime = now;
    // An answer that came 2 seconds into a 5 second wait starts here at about 3, so STime is not
    // late by the time it lay unread. One found while polling without a wait starts at 0.
    elapsed_ = age;
}

void ServerTimeManager::OnServerUnavailable() {
    platform::Log::Message("*** OnServerUnavailable ***");
    online = false;
    checkingTime = false;
    // The positive delay leads to Waiting instead of a direct Poll; with 0 or less, a lasting
    // failure would recurse without end.
    CheckServerTime(kRetrySeconds);
}

}  // namespace game
