#pragma once
// The rails of one level and which rail each pressing finger is on.
#include <functional>
#include <utility>
#include <vector>

#include "gameplay/Rail.h"

namespace game {

class RailsController {
public:
    using Handler = std::function<void(Rail&)>;

    RailsController(int railCount, const Handler& onPress, const Handler& onRelease,
                    const Handler& onHold);
    RailsController(const RailsController&) = delete;
    RailsController& operator=(const RailsController&) = delete;

    std::vector<Rail> Rails;

    int Length() const { return static_cast<int>(Rails.size()); }
    bool IsRailPressed(int railId) const;
    int GetPressCount(int railId) const;
    // The rail a finger was put on, or -1.
    int RailOfFinger(int fingerId) const;

    // A finger that is still mapped (its lift was lost, or a key and a touch share
    // the id) is released from its old rail first, so no rail stays pressed by a
    // finger that is gone. A rail outside the level is ignored.
    void Press(int railId, int fingerId);
    // An unmapped finger is ignored.
    void Release(int fingerId);
    void UpdateHold();

private:
    // Few fingers at once: a flat list is quicker than a tree and never allocates.
    std::vector<std::pair<int, int>> _fingerToRail;
};

}  // namespace game
