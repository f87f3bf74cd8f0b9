#pragma once
// Counts the time requests that reach the back end's time service from now
// on, answering each at once with a fixed time, so the clock stays online;
// the service before it comes back when it ends.
#include <functional>

#include "backend/BackendManager.h"
#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"

namespace testsupport {

class TimeAsks {
public:
    explicit TimeAsks(game::BackendManager& backend,
                      game::DateTime now = game::DateTime::FromCivil(2026, 3, 4, 12, 0, 0))
        : backend_(&backend), previous_(backend.timeService) {
        backend.timeService = [this, now](game::BackendManager& b) {
            ++count;
            b.AnswerServerTime(now);
        };
    }
    ~TimeAsks() {
        if (game::BackendManager* b = backend_.Get()) b->timeService = previous_;
    }
    TimeAsks(const TimeAsks&) = delete;
    TimeAsks& operator=(const TimeAsks&) = delete;

    int count = 0;

private:
    platform::Ref<game::BackendManager> backend_;
    std::function<void(game::BackendManager&)> previous_;
};

}  // namespace testsupport
