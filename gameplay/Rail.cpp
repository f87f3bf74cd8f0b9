/*
 * Keeps the list of fingers on one rail and turns its changes into events. OnDown is raised as the
 * count goes from 0 to 1, and OnUp when a release leaves the list empty.
 */
#include "gameplay/Rail.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Format.h"

namespace game {

namespace {
// Ten fingers and the mouse fit without growing, so pressing never allocates.
constexpr size_t kFingersReserved = 16;
}  // namespace

Rail::Rail(int railId) : id(railId) { _fingers.reserve(kFingersReserved); }

bool Rail::HasFinger(int fingerId) const {
    return std::find(_fingers.begin(), _fingers.end(), fingerId) != _fingers.end();
}

void Rail::Press(int fingerId) {
    if (HasFinger(fingerId))
        throw std::logic_error(platform::Format("EL dedo: {0} ya se encuentra en el riel{1}", fingerId, id));
    _fingers.push_back(fingerId);
    // The finger is stored first, so a listener already sees the rail as pressed. A second finger
    // joins without an event.
    if (_fingers.size() == 1) OnDown.Invoke(*this);
}

void Rail::Release(int fingerId) {
    auto it = std::find(_fingers.begin(), _fingers.end(), fingerId);
    if (it != _fingers.end()) _fingers.erase(it);
    if (_fingers.empty()) OnUp.Invoke(*this);
}

void Rail::Hold() {
    if (IsPressed()) OnHold.Invoke(*this);
}

void Rail::ForceReleaseAll() {
    while (!_fingers.empty()) Release(_fingers.back());
}

}  // namespace game
