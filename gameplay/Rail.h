#pragma once
// One rail of a level: the fingers on it, in arrival order, and the long note
// it is holding. The first finger presses it, the last one to leave releases it.
#include <vector>

#include "core/content/LevelData.h"
#include "platform/engine/Event.h"

namespace game {

class Rail {
public:
    explicit Rail(int railId);
    Rail(const Rail&) = delete;
    Rail& operator=(const Rail&) = delete;
    Rail(Rail&&) = default;
    Rail& operator=(Rail&&) = default;

    platform::Event<Rail&> OnDown;
    platform::Event<Rail&> OnUp;
    platform::Event<Rail&> OnHold;

    int id = 0;
    LevelData::Nota* ActiveNote = nullptr;

    bool IsPressed() const { return !_fingers.empty(); }
    int PressCount() const { return static_cast<int>(_fingers.size()); }
    bool HasFinger(int fingerId) const;

    // Throws std::logic_error when the finger is already on this rail.
    void Press(int fingerId);
    void Release(int fingerId);
    void Hold();
    void SetActiveNote(LevelData::Nota* note) { ActiveNote = note; }
    void ReleaseKey() { ActiveNote = nullptr; }
    // Lifts every finger, the last one first, so OnUp comes once.
    void ForceReleaseAll();

private:
    std::vector<int> _fingers;
};

}  // namespace game
