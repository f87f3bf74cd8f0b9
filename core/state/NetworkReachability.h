#pragma once
// Whether the device reports any network. The device-information service
// answers it once there is one; until then a desktop is taken as connected.
// Tests set the probe.
#include <functional>

namespace game {

struct NetworkReachability {
    static inline std::function<bool()> probe;
    static bool Any() { return probe ? probe() : true; }
};

}  // namespace game
