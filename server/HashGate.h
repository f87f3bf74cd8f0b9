#pragma once
// At most a few password hashes at once: each Argon2id hash holds tens of
// megabytes, so a burst of log-ins or registrations must not run them all
// together. A few more wait their turn for a while; the rest are told to come
// back later.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace server {

class HashGate {
public:
    HashGate(int slots, int maxWaiting, double waitSeconds);

    // Takes a slot, waiting up to the wait; false when none came (or too many
    // wait already).
    bool Enter();
    void Leave();

    // A slot for a scope.
    class Turn {
    public:
        explicit Turn(HashGate& gate) : gate_(gate), held_(gate.Enter()) {}
        ~Turn() {
            if (held_) gate_.Leave();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        bool Held() const { return held_; }

    private:
        HashGate& gate_;
        bool held_;
    };

private:
    const int slots_, maxWaiting_;
    const std::chrono::duration<double> wait_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int running_ = 0, waiting_ = 0;
};

}  // namespace server
