/*
 * Routes finger presses and releases to a level's rails and subscribes the same three handlers to
 * each rail. _fingerToRail pairs a finger with its rail, so a release needs only the finger id.
 * Presses and releases should come through this class, which keeps that map in step with the
 * rails' own finger lists.
 */
#include "gameplay/RailsController.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace game {

namespace {
constexpr size_t kFingersReserved = 32;
}  // namespace

RailsController::RailsController(int railCount, const Handler& onPress, const Handler& onRelease,
                                 const Handler& onHold) {
    // A negative count would turn into a huge size_t in reserve.
    if (railCount < 0) railCount = 0;
    Rails.reserve(static_cast<size_t>(railCount));
    for (int i = 0; i < railCount; ++i) {
        // The id equals the index, which lets the other methods index Rails by railId.
        Rails.emplace_back(i);
        Rail& rail = Rails.back();
        // Invoking an empty std::function throws, so a missing handler isn't subscribed.
        if (onPress) rail.OnDown.AddListener(onPress);
        if (onRelease) rail.OnUp.AddListener(onRelease);
        if (onHold) rail.OnHold.AddListener(onHold);
    }
    _fingerToRail.reserve(kFingersReserved);
}

bool RailsController::IsRailPressed(int railId) const {
    return railId >= 0 && railId < Length() && Rails[static_cast<size_t>(railId)].IsPressed();
}

int RailsController::GetPressCount(int railId) const {
    return railId >= 0 && railId < Length() ? Rails[static_cast<size_t>(railId)].PressCount() : 0;
}

int RailsController::RailOfFinger(int fingerId) const {
    for (const auto& [finger, rail] : _fingerToRail)
        if (finger == fingerId) return rail;
    return -1;
}

void RailsController::Press(int railId, int fingerId) {
    if (railId < 0 || railId >= Length()) {
        platform::Log::Error("RailsController.Press: riel {0} fuera de 0..{1}", railId, Length() - 1);
        return;
    }
    if (RailOfFinger(fingerId) >= 0) {
        platform::Log::Warning("El dedo: {0} seguia en un riel; se suelta antes de volver a tocar",
                               fingerId);
        Release(fingerId);
    }
    // Mapped before the rail hears it, so a handler that asks sees the finger.
    _fingerToRail.emplace_back(fingerId, railId);
    Rails[static_cast<size_t>(railId)].Press(fingerId);
}

void RailsController::Release(int fingerId) {
    auto it = std::find_if(_fingerToRail.begin(), _fingerToRail.end(),
                           [fingerId](const auto& p) { return p.first == fingerId; });
    if (it == _fingerToRail.end()) return;
    // Read before the erase invalidates the iterator. The entry goes before the rail is told, so
    // an OnUp handler asking for this finger gets -1.
    int railId = it->second;
    _fingerToRail.erase(it);
    Rails[static_cast<size_t>(railId)].Release(fingerId);
}

void RailsController::UpdateHold() {
    for (Rail& rail : Rails) rail.Hold();
}

}  // namespace game
