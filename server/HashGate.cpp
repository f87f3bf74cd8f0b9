/*
 * Counts running and waiting callers under one mutex; a true from Enter must be matched by one
 * Leave.
 */
#include "server/HashGate.h"

#include <algorithm>

namespace server {

HashGate::HashGate(int slots, int maxWaiting, double waitSeconds)
    : slots_(std::max(1, slots)), maxWaiting_(std::max(0, maxWaiting)), wait_(waitSeconds) {}

bool HashGate::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_ < slots_) {
        ++running_;
        return true;
    }
    if (waiting_ >= maxWaiting_) return false;
    ++waiting_;
    // Waiting releases mutex_ so that Leave can run; got is false if slots_ are still taken after
    // wait_.
    bool got = freed_.wait_for(lock, wait_, [&] { return running_ < slots_; });
    --waiting_;
    if (got) ++running_;
    return got;
}

void HashGate::Leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }
    freed_.notify_one();
}

}  // namespace server
