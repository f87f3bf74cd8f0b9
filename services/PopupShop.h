#pragma once
// The not-enough-currency notice, whose button leads to the shop screen.
#include "platform/engine/Event.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupShop : public PopupBase {
public:
    platform::Ref<platform::Text> text;
    platform::Ref<platform::Text> buttonText;
    // Wired by the menu scene to its hub's shop screen (screen 0).
    platform::Event<> irALaTienda;

    void GoToShop() {
        if (!TakeAction()) return;
        int opening = Openings();
        PlayClick();
        irALaTienda.Invoke();
        CloseIfStillOpen(opening);
    }
};

}  // namespace game
