/*
 * Dresses the notice when its animator enters one of four message states, choosing the button, its
 * caption and the coin art.
 */
#include "content/scenes/EstiloDeAviso.h"

#include "services/LanguageManager.h"

namespace game {

void EstiloDeAviso::OnStateEnter(platform::Animator&, const platform::AnimatorStateInfo& state) {
    bool gral = state.IsName("message_gral"), coin = state.IsName("message_coin");
    bool sinBoton = state.IsName("message_sin_boton"), cancel = state.IsName("message_cancel");
    // Other states leave the last look untouched, so it survives them.
    if (!gral && !coin && !sinBoton && !cancel) return;
    if (platform::GameObject* b = boton.Get()) b->SetActive(!sinBoton);
    if (platform::GameObject* art = arteMonedas.Get()) art->SetActive(coin);
    if (platform::Text* t = textoBoton.Get()) t->text = LanguageManager::Trad(cancel ? "popup_cancel" : "popup_ok");
}

}  // namespace game
