#include "content/scenes/MonedasFX.h"

#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/UiBuilder.h"
#include "services/CurrencyFXManager.h"

namespace game {

using namespace platform;

void CrearMonedasFX() {
    static const char* const kOro = "moneda";
    static const char* const kGema = "gema";
    GameObject* capa = UiBuilder::Canvas("CanvasMonedasFX", 60);
    GameObject* fx = UiBuilder::Place("CurrencyFX", capa, {0.5f, 0.5f}, {0, 0}, {10, 10})->gameObject();
    fx->AddComponentWith<CurrencyFXManager>([](CurrencyFXManager& m) {
        m._currency = {"Moneda", [](GameObject& g) {
                           RectTransform::Of(&g)->sizeDelta = {34, 34};
                           Image* img = g.AddComponent<Image>();
                           img->raycastTarget = false;
                           g.AddComponentWith<ColorPorSprite>([img](ColorPorSprite& c) {
                               c.imagenes = {img};
                               c.colores = {{kOro, {0.95f, 0.75f, 0.2f, 1}}, {kGema, {0.35f, 0.85f, 0.95f, 1}}};
                           });
                       }};
        m._amountToInstance = 14;
        m.currencySprites = {kOro, kGema};
    });
}

}  // namespace game
