#pragma once
// The server clock driven through the back end's time service: each request
// that reaches the service is counted and answered at once with the scripted
// time, or as a failure while offline. Setting the time or going offline asks
// the clock to check again, as a return from the background does. The service
// before it comes back when it ends.
#include <functional>
#include <optional>

#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"

namespace testsupport {

class ScriptedClock {
public:
    explicit ScriptedClock(game::BackendManager& backend, std::optional<game::DateTime> answer = std::nullopt)
        : answer_(answer), backend_(&backend), previous_(backend.timeService) {
        backend.timeService = [this](game::BackendManager& b) {
            ++asks;
            b.AnswerServerTime(answer_);
        };
    }
    ~ScriptedClock() {
        if (game::BackendManager* b = backend_.Get()) b->timeService = previous_;
    }
    ScriptedClock(const ScriptedClock&) = delete;
    ScriptedClock& operator=(const ScriptedClock&) = delete;

    // The time the service gives from now on, taken by the clock at once.
    void Set(game::DateTime now) {
        answer_ = now;
        CheckAgain();
    }
    // The service fails from now on; the clock is offline at once.
    void Offline() {
        answer_.reset();
        CheckAgain();
    }

    // Requests that reached the service.
    int asks = 0;

private:
    static void CheckAgain() {
        if (game::ServerTimeManager* clock = game::ServerTimeManager::Instance()) clock->CheckAgain();
    }

    std::optional<game::DateTime> answer_;
    platform::Ref<game::BackendManager> backend_;
    std::function<void(game::BackendManager&)> previous_;
};

}  // namespace testsupport
