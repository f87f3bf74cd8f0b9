#pragma once
// The entry fee: pay the price in gold or gems, or watch a video instead. The
// dialog does not close itself; the caller's action opens what comes next.
#include <array>
#include <functional>
#include <string>

#include "core/content/CurrencyType.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "services/PopupBase.h"

namespace game {

class PopupPaymethod : public PopupBase {
public:
    // Sprites: 0 gold, 1 gems.
    std::array<std::string, 2> currencies{"oro", "gemas"};
    platform::Ref<platform::Text> menuText;
    platform::Ref<platform::Text> priceText;
    platform::Ref<platform::Image> currencyImage;
    int price = 0;
    CurrencyType currencyToUse = CurrencyType::Oro;
    std::function<void()> actionToDo;
    std::function<void()> actionToDoAfterVideo;
    std::array<platform::Ref<platform::Text>, 2> buttonText;
    // True: the caller charges the fee itself later.
    bool notPay = false;

    void OpenPopup() override;
    void OnPurchase();
    void OnVideoReward();
    void OnFail();
    void OnCancel();
};

}  // namespace game
