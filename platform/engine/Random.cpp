/*
 * Draws whole numbers from one shared generator, seeded from the system's random device on first
 * use.
 */
#include "platform/engine/Random.h"

namespace platform {

std::mt19937& Random::Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    if (pick) return pick(min, max);
    // The distribution includes both ends, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

}  // namespace platform
