/*
 * Turns a typed code into a gift and a notice for the player. CheckCode hands the field's text to
 * Canjear, which looks it up in the code table, refuses one already listed in the save, marks it
 * as used and asks Otorgar to deliver the gift. If Otorgar refuses, the mark is taken back;
 * otherwise a sound, a message and a save follow. The list of used IDs inside SaveManager::save is
 * the shared state that makes a second attempt fail.
 */
#include "menu/CanjeadorDeCodigos.h"

#include <algorithm>

#include "backend/AnalyticsManager.h"
#include "core/content/CodesToRedeem.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "menu/UnlockChecker.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

// The text goes on exactly as typed, and the result is dropped because Canjear opens the notices
// itself. Without a field nothing happens.
void CanjeadorDeCodigos::CheckCode() {
    if (platform::InputField* f = codeField.Get()) Canjear(f->text());
}

// With reabrirAjustes the message gets a callback that opens the options popup, so a mistyped code
// can be tried again; otherwise the callback stays empty.
void CanjeadorDeCodigos::Aviso(const std::string& key, bool reabrirAjustes) {
    PopupsManager* p = PopupsManager::Instance();
    if (!p) return;
    std::function<void()> alCerrar;
    if (reabrirAjustes)
        alCerrar = [] {
            // Looked up again when the callback runs, so it doesn't depend on the pointer fetched
            // above.
            if (PopupsManager* q = PopupsManager::Instance()) q->OpenPopUpOptions();
        };
    p->OpenPopUpMessage(LanguageManager::Trad(key), alCerrar, true, "activar_message_gral");
}

CanjeadorDeCodigos::Resultado CanjeadorDeCodigos::Canjear(const std::string& typed) {
    game::CodesToRedeem* tabla = GlobalData::CodesToRedeem();
    // Without a save a redeemed code could not be remembered.
    const CodesData* code = tabla && SaveManager::save ? tabla->Buscar(typed) : nullptr;
    // A missing table, a missing save and an unknown code all end here with the same notice.
    if (!code) {
        Aviso("invalid_code", true);
        return Resultado::Invalido;
    }
    // A reference into the save itself, so the changes below need no copying back.
    std::vector<std::string>& canjeados = SaveManager::save->codesData.codesID;
    if (std::find(canjeados.begin(), canjeados.end(), code->ID) != canjeados.end()) {
        Aviso("used_code", false);
        return Resultado::Usado;
    }
    // Remembered before granting: every save the grant makes already holds it,
    // so a stop between the two cannot leave the gift redeemable again.
    canjeados.push_back(code->ID);
    std::string texto;
    if (!Otorgar(*code, texto)) {
        // The search above found no such ID, so this removes just the entry added a moment ago and
        // the code can be tried again.
        std::erase(canjeados, code->ID);
        Aviso("invalid_code", true);
        return Resultado::Invalido;
    }
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::JuntarMonedas);
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("you_obtained") + texto, {}, true, "activar_message_coin");
    // Runs for every gift type, so the used mark doesn't depend on the grant having saved.
    if (SaveManager::Instance)
        SaveManager::Instance->SaveGameData(false);
    return Resultado::Canjeado;
}

// Each refusal returns before anything is granted or texto is written. Canjear relies on this: it
// takes the used mark back on false, so a gift given before a false could be claimed twice.
bool CanjeadorDeCodigos::Otorgar(const CodesData& code, std::string& texto) {
    // DoEffect takes no argument, so the currency has to be set before the call.
    auto efecto = [](CurrencyType c) {
        if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
            fx->currentCurrency = c;
            fx->DoEffect();
        }
    };
    switch (code.gift) {
        // With no prize type, the code can still unlock a function, and Online is the one accepted
        // here.
        case TypeOfPremio::None:
            if (code.unlockFunc != DesbloquearFuncion::Online) return false;  // a code that gives nothing
            texto = LanguageManager::Trad("battle_mode");
            AnalyticsManager::AddEventBasic("Canjeado_battle_mode");
            if (UnlockChecker* u = UnlockChecker::Instance()) u->onlineUnlock.Invoke();
            return true;
        case TypeOfPremio::Ropa: {
            const game::RopaList* lista = GlobalData::RopaList();
            RopaData* ropa = lista ? lista->Buscar(code.ropa) : nullptr;
            // A garment ID the catalogue doesn't hold leaves the code unused.
            if (!ropa) return false;
            ropa->Adquirida(true);
            texto = LanguageManager::Trad(ropa->ID());
            if (!code.textoAdicional.empty()) texto += "\n" + code.textoAdicional;
            AnalyticsManager::AddEventBasic("Canjeado_" + ropa->ID());
            return true;
        }
        case TypeOfPremio::Oro:
            if (code.cantidad <= 0) return false;
            MngCurrency::AddMonedas(code.cantidad, true);
            efecto(CurrencyType::Oro);
            texto = std::to_string(code.cantidad) + " " + LanguageManager::Trad("coins");
            AnalyticsManager::AddEventWithParameters("Monedas_canjeadas", "OroValue", code.cantidad);
            return true;
        case TypeOfPremio::Gema:
            if (code.cantidad <= 0) return false;
            MngCurrency::AddGemas(code.cantidad, true);
            efecto(CurrencyType::Gemas);
            texto = std::to_string(code.cantidad) + " " + LanguageManager::Trad("gems");
            AnalyticsManager::AddEventWithParameters("Gemas_canjeadas", "GemasValue", code.cantidad);
            return true;
        case TypeOfPremio::Escudo: {
            // The amount counts shields; a code must not be used up for nothing.
            PowerupManager* stock = PowerupManager::Instance();
            if (!stock || code.cantidad <= 0) return false;
            stock->AddShield(code.cantidad);
            texto = std::to_string(code.cantidad) + " " + LanguageManager::Trad("shields");
            return true;
        }
    }
    // A gift type without a case above is refused as well.
    return false;
}

}  // namespace game
