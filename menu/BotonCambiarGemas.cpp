/*
 * Exchanges gems for gold in two steps. A tap compares the balance and asks the question; a yes
 * schedules the transaction, which compares again, takes the gems, adds the gold, and then shows
 * the message and the gold effect. A balance that is too low ends either step with a message and
 * no exchange.
 */
#include "menu/BotonCambiarGemas.h"

#include "backend/AnalyticsManager.h"
#include "core/state/MngCurrency.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

void BotonCambiarGemas::Start() {
    if (platform::Text* t = gemasText.Get()) t->text = std::to_string(GemasPrice);
    if (platform::Text* t = oroText.Get()) t->text = "X" + std::to_string(OroAmount);
}

std::string BotonCambiarGemas::QuestionText() const {
    // The second argument is a plural ending: a price of 10 passes "s", a price of 1 passes
    // nothing.
    return LanguageManager::TradFormat("confirm_coins_buy", GemasPrice, GemasPrice > 1 ? "s" : "", OroAmount);
}

void BotonCambiarGemas::OnBuy() {
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) return;
    if (MngCurrency::Gemas() < GemasPrice) {
        popups->OpenPopUpMessage(LanguageManager::Trad("shop_not_gems"), {}, true, "activar_message_gral");
        return;
    }
    popups->OpenPopUpConfirm(QuestionText(), [this] { Invoke([this] { TransactionConfirm(); }, kConfirmDelay); });
}

// A negative price is refused on its own, because the balance test would let it through: with 0
// gems and a price of -5, 0 < -5 is false.
void BotonCambiarGemas::TransactionConfirm() {
    // The gems were compared at the tap; they may have been spent since.
    if (GemasPrice < 0 || MngCurrency::Gemas() < GemasPrice) {
        if (PopupsManager* popups = PopupsManager::Instance())
            popups->OpenPopUpMessage(LanguageManager::Trad("shop_not_gems"), {}, true, "activar_message_gral");
        return;
    }
    AnalyticsManager::AddEventWithParameters("MonedasCompradas", "OroValue", OroAmount);
    MngCurrency::RestGemas(GemasPrice, true);
    MngCurrency::AddMonedas(OroAmount, true);
    if (PopupsManager* popups = PopupsManager::Instance())
        popups->OpenPopUpMessage(LanguageManager::Trad("shop_got") + " " + std::to_string(OroAmount) + " " +
                                     LanguageManager::Trad("coins") + "!",
                                 {}, true, "activar_message_coin");
    if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
        fx->currentCurrency = CurrencyType::Oro;
        fx->DoEffect();
    }
}

}  // namespace game
