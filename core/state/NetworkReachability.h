#pragma once
// Whether the device reports any network. The program asks the device's
// interfaces (platform::DeviceInfo::HasNetwork); with no probe set, as in
// tests that set none, the device is taken as connected.
#include <functional>

namespace game {

struct NetworkReachability {
    static inline std::function<bool()> probe;
    static bool Any() { return probe ? probe() : true; }
};

}  // namespace game
