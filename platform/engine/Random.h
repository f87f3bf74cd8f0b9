#pragma once
// The game's one random generator. Tests seed it (or swap in their own draw) so
// every random pick they cause is known in advance.
#include <cstdint>
#include <functional>
#include <random>

namespace platform {

class Random {
public:
    // A whole number in [min, max); min itself when the range is empty.
    static int Range(int min, int max);
    static void Seed(std::uint32_t seed) { Generator().seed(seed); }
    static std::mt19937& Generator();
    // When set, Range returns what it gives (already in range) instead of drawing.
    static inline std::function<int(int min, int max)> pick;
};

}  // namespace platform
