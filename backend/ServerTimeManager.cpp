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
    if (online && !background_) elapsed_ += platform::Time::deltaTime();
    if (phase_ == Phase::Pausing) {
        // The retry pace is real time: a paused game must not stall the clock's return.
        pauseLeft_ -= platform::Time::unscaledDeltaTime();
        if (pauseLeft_ <= 0) Ask();
    } else if (phase_ == Phase::Asking) {
        Poll();
    }
}

void ServerTimeManager::CheckAgain() {
    platform::Log::Message("*** CheckAgain ***");
    ++timesChecked;
    CheckServerTime(-1);
}

void ServerTimeManager::SetServerTime(DateTime now) { OnServerAvailable(now); }

void ServerTimeManager::SetOffline() { OnServerUnavailable(); }

void ServerTimeManager::CheckServerTime(float delay) {
    if (delay > 0) {
        phase_ = Phase::Pausing;
        pauseLeft_ = delay;
    } else {
        Ask();
    }
}

void ServerTimeManager::Ask() {
    phase_ = Phase::Asking;
    checkingTime = true;
    if (BackendManager* b = BackendManager::Instance) b->AskForServerTime();
    Poll();
}

bool ServerTimeManager::Poll() {
    BackendManager* b = BackendManager::Instance;
    if (b && !b->TimeUpdated()) return false;
    if (!b || b->TimeFailure())
        OnServerUnavailable();
    else
        OnServerAvailable(b->ServerTime());
    return true;
}

void ServerTimeManager::OnServerAvailable(DateTime now) {
    online = true;
    checkingTime = false;
    phase_ = Phase::Idle;
    stime = now;
    elapsed_ = 0;
}

void ServerTimeManager::OnServerUnavailable() {
    platform::Log::Message("*** OnServerUnavailable ***");
    online = false;
    checkingTime = false;
    // The pause comes before the next request, so an answer is used as soon as it
    // arrives rather than up to 5 s late.
    CheckServerTime(kRetrySeconds);
}

}  // namespace game
