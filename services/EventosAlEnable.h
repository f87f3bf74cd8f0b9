#pragma once
// Raises events as its object is shown and hidden; the wardrobe also uses it to
// keep the pet out of sight while it is open.
#include "core/state/PetsManager.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class EventosAlEnable : public platform::Component {
public:
    EventosAlEnable() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Event<> AlEnable;
    platform::Event<> AlDisable;

    void OnEnableRopaCanvas() { PetsManager::OnHidePet.Invoke(); }
    void OnDisableRopaCanvas() { PetsManager::OnShowPet.Invoke(); }

protected:
    void OnEnable() override { AlEnable.Invoke(); }
    void OnDisable() override { AlDisable.Invoke(); }
};

}  // namespace game
