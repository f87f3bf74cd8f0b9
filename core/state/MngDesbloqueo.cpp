/*
 * Each public method changes the campaign if there is one, then passes fixed balances to Terminar,
 * which replaces the wallet rather than adding to it, saves, and starts the transition to the
 * menu.
 */
#include "core/state/MngDesbloqueo.h"

#include "core/content/CampaniaData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

void MngDesbloqueo::DesbloquearTodo() {
    if (CampaniaData* campania = GlobalData::Campania()) campania->DesbloquearTodo();
    Terminar(kOroDesbloqueo, kGemasDesbloqueo);
}

void MngDesbloqueo::ResetearTodo() {
    if (CampaniaData* campania = GlobalData::Campania()) campania->ResetearTodo();
    Terminar(0, 0);
}

void MngDesbloqueo::Terminar(int oro, int gemas) {
    if (PopupsManager* layer = PopupsManager::Instance()) layer->CloseLastPopUp();
    MngCurrency::Monedas(oro);
    MngCurrency::Gemas(gemas);
    // Only copies the balances into the tree; the SaveGameData call below then makes the single
    // save request.
    MngCurrency::SaveData(false);
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
    TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
}

}  // namespace game
