#include "content/scenes/MonedasFX.h"

#include "content/scenes/UiBuilder.h"
#include "services/CurrencyFXManager.h"

namespace game {

using namespace platform;

void CrearMonedasFX() {
    // Over the top bar and the menu's overlays, under the dialogs: a claim's
    // notice stays readable while its coins fly out from behind it.
    GameObject* capa = UiBuilder::Canvas("CanvasMonedasFX", 48);
    GameObject* fx = UiBuilder::Place("CurrencyFX", capa, {0.5f, 0.5f}, {0, 0}, {10, 10})->gameObject();
    fx->AddComponentWith<CurrencyFXManager>([](CurrencyFXManager& m) {
        m._currency = {"Moneda", [](GameObject& g) {
                           RectTransform::Of(&g)->sizeDelta = {34, 34};
                           Image* img = g.AddComponent<Image>();
                           img->raycastTarget = false;
                       }};
        m._amountToInstance = 14;
        m.currencySprites = {sprites::kMoneda, sprites::kGema};
    });
}

}  // namespace game
