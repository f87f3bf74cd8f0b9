#include "services/PopupPaymethod.h"

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "core/state/MngCurrency.h"
#include "platform/engine/Log.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {
namespace {

void Notice(const char* key) {
    if (PopupsManager* layer = PopupsManager::Instance())
        layer->OpenPopUpMessage(LanguageManager::Trad(key), {}, true, "activar_message_gral");
}

}  // namespace

void PopupPaymethod::OpenPopup() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySound(AudioId::SettingsButton);
        audio->PlaySound(AudioId::PopOptionsOpen);
    }
    PopupBase::OpenPopup();
    if (platform::Text* t = menuText.Get()) t->text = LanguageManager::Trad("chose_option");
    if (platform::Text* t = priceText.Get()) t->text = std::to_string(price);
    // Any currency but Oro shows the second sprite, Gratis included.
    if (platform::Image* img = currencyImage.Get())
        img->sprite = currencies[currencyToUse == CurrencyType::Oro ? 0 : 1];
}

void PopupPaymethod::OnPurchase() {
    bool gold = currencyToUse == CurrencyType::Oro;
    if (!gold && currencyToUse != CurrencyType::Gemas && currencyToUse != CurrencyType::Gratis) {
        platform::Log::Error("PopupPaymethod: moneda {0} no se puede pagar", static_cast<int>(currencyToUse));
        return;
    }
    // One press per opening: a second tap must not charge again.
    if (!TakeAction()) return;
    PlayClick();
    bool charged = false;
    if (currencyToUse != CurrencyType::Gratis) {
        bool affordable = gold ? MngCurrency::CanBuy(price, 0) : MngCurrency::CanBuy(0, price);
        if (!affordable) {
            Notice(gold ? "shop_not_gold" : "shop_not_gems");
            return;
        }
        if (!notPay) {
            if (gold)
                MngCurrency::RestMonedas(price, true);
            else
                MngCurrency::RestGemas(price, true);
            charged = true;
        }
    }
    // What was paid for, as it was at the press: a reopen within the delay
    // must not change it. The layer runs it, so hiding the dialog meanwhile
    // does not drop a paid action.
    auto execute = [action = actionToDo, charged, gold, paid = price] {
        if (action) action();
        // Only a real charge is a spend.
        if (!charged) return;
        AnalyticsManager::AddEventSpendVirtualCurrency(gold ? "monedas" : "gemas", "otros", paid);
    };
    if (PopupsManager* layer = PopupsManager::Instance())
        layer->Invoke(execute, PopupsManager::kPayActionDelay);
    else
        execute();
}

void PopupPaymethod::OnVideoReward() {
    if (!TakeAction()) return;
    PlayClick();
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        OnFail();
        return;
    }
    // The callbacks capture nothing, so they do not depend on this dialog still being there when
    // the video ends.
    ads->ShowVideoReward(actionToDoAfterVideo, [] { Notice("shop_no_video"); },
                         [] { Notice("shop_video_before"); }, true);
}

void PopupPaymethod::OnFail() { Notice("shop_no_video"); }
void PopupPaymethod::OnCancel() { Notice("shop_video_before"); }

}  // namespace game
