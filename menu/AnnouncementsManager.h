#pragma once
// The news popup. Its own work fills in the popup; here only the call the menu
// hub makes at its opening, counted so the opening order can be checked.
#include "platform/engine/GameObject.h"

namespace game {

class AnnouncementsManager : public platform::Component {
public:
    AnnouncementsManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void OpenPopup() { ++aperturas; }
    int aperturas = 0;
};

}  // namespace game
