#pragma once
// The not-enough-currency notice, whose button leads to the menu's shop screen.
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupShop : public PopupBase {
public:
    // The menu hub's screen that holds the shop.
    static constexpr int kShopScreen = 0;

    platform::Ref<platform::Text> text;
    platform::Ref<platform::Text> buttonText;

    void GoToShop();
};

}  // namespace game
