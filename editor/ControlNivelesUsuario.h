#pragma once
// The player-made levels screen. Its own work fills in the screen; here only
// the flag the menu hub reads before taking the back key.
#include "platform/engine/GameObject.h"

namespace game {

class ControlNivelesUsuario : public platform::Component {
public:
    ControlNivelesUsuario() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // The create-level wizard or one of its dialogs is showing.
    bool popupsMostrados = false;
};

}  // namespace game
