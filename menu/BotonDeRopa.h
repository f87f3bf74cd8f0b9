#pragma once
// One garment slot of the wardrobe: shows an outfit item with its name,
// preview, brand badge and price or state label, follows the equipped outfit,
// and when tapped while focused equips an owned item, unlocks a video item or
// buys one after a confirmation.
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "core/content/RopaData.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "services/IText.h"

namespace game {

class BotonDeRopa : public platform::Component, public IText {
public:
    enum class Estado { Oculto = 0, Desenfocado = 1, Enfocado = 2 };

    BotonDeRopa() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<platform::GameObject> equipParticles;
    std::string intEstado = "estado";
    std::string boolEquipado = "equipado";
    std::string boolAdquirido = "adquirido";
    std::string intTipoDePrecio = "tipoDePrecio";
    platform::Ref<platform::Text> nombreRenderer, sombraNombreRenderer;
    platform::Ref<platform::Text> precioRenderer, sombraPrecioRenderer;
    platform::Ref<platform::Text> precioCRenderer, sombraPrecioCRenderer;
    platform::Ref<platform::Text> precioGRenderer, sombraPrecioGRenderer;
    platform::Ref<platform::GameObject> marcaContainer;
    platform::Ref<platform::GameObject> masObject;
    platform::Ref<platform::GameObject> info;
    platform::Ref<platform::Image> iconoRopa;
    platform::Ref<platform::Image> backBoton;
    platform::Ref<platform::Image> iconoCurrency;
    platform::Ref<platform::Image> iconoVideo;
    platform::Ref<platform::Image> logoMarca;
    std::vector<std::string> currencySprite;  // by CurrencyType
    std::vector<std::string> marcasLogo;      // the first is the collaboration brand's
    platform::Color colorBotonRopa{0.2f, 0.15f, 0.32f, 1};
    platform::Color colorBotonRopaParaRetirar{0.35f, 0.2f, 0.2f, 1};
    platform::Color colorWendmoor{0.12f, 0.3f, 0.32f, 1};
    std::string precioStr;
    std::string textInfo;
    std::string analyticsVideoString = "cloth_watch_video";

    RopaData* Ropa() const { return ropa; }
    void Ropa(RopaData* value);
    // Kept on the slot (and given to its animator when it has one), so a slot
    // always reads what it was told.
    Estado EstadoActual() const { return estado_; }
    void EstadoActual(Estado value);
    CurrencyType TipoDePrecioActual() const { return tipo_; }
    void TipoDePrecioActual(CurrencyType value);
    bool Equipada() const { return equipada_; }
    void Equipada(bool value);
    bool Adquirida() const { return adquirida_; }
    void Adquirida(bool value);
    platform::Vector2 Posicion() const;
    void Posicion(platform::Vector2 value);

    void ComprarEquiparPrenda();
    void ComprarRopa();
    void OnVideoReward(RopaData* item);
    void OnFail();
    void OnCancel();
    void OnInfoButton();
    void AlCambiarRopa(RopaData* changed);
    void ChangeText() override;

    // The two faces obtainable only with a code.
    static inline const std::vector<std::string> soloConCodigo{"face_dravent", "face_fostrel"};

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Animator* GetAnimator();
    void CheckButtonState();
    void CalcularPrecioYTipo();
    void UpdateTextoPrecio();
    void DineroInsuficiente();

    RopaData* ropa = nullptr;  // owned by the catalogue
    platform::Ref<platform::Animator> animator;
    bool buscado_ = false;
    Estado estado_ = Estado::Oculto;
    CurrencyType tipo_ = CurrencyType::Gratis;
    bool equipada_ = false;
    bool adquirida_ = false;
    platform::ScopedListener<RopaData*> ropaListener_;
};

}  // namespace game
