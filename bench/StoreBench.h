#pragma once
// What the store benchmarks share: a board filled with players, and the time
// of one read after a warm-up.
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/hosted/BackendStoreApi.h"

namespace storebench {

// `accounts` named players on "level_classic_1", player i scoring
// `score(i, rng)` (one generator, seeded alike for every store); their session
// tokens, in order.
inline std::vector<std::string> AddPlayers(platform::BackendStoreApi& store, int accounts,
                                           const std::function<int(int, std::mt19937&)>& score) {
    std::vector<std::string> tokens;
    std::mt19937 rng(7);
    for (int i = 0; i < accounts; ++i) {
        std::string email = "p" + std::to_string(i) + "@example.com";
        store.Register(email, "bench-password");
        std::string token = store.LoginWithEmail(email, "bench-password").value.sessionToken;
        store.UpdateDisplayName(token, "Player " + std::to_string(i));
        store.UpdateStatistics(token, {{"level_classic_1", score(i, rng)}});
        tokens.push_back(token);
    }
    return tokens;
}

// Nanoseconds per call of `read(i)`, after 50 calls to warm up.
template <class Read>
double NsPerRead(Read read, int reads = 2000) {
    for (int i = 0; i < 50; ++i) read(i);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) read(i);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reads;
}

}  // namespace storebench
