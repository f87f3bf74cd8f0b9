#pragma once
// The wardrobe's category tabs: one tab per outfit category chooses what the
// garment carousel shows, and the camera frames the avatar for it. Opening
// the wardrobe shows the stored tab; leaving it (or changing the tab) puts
// the equipped outfit back on.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "services/UIEstadoGenerico.h"

namespace game {

class ControlSliderRopa;

class ControlSelectorRopa : public platform::Component {
public:
    static constexpr const char* kIndiceKey = "indiceCategoriaActual";

    ControlSelectorRopa() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    std::vector<platform::Ref<UIEstadoGenerico>> _screenSelectors;
    platform::Ref<platform::Animator> fxToqueDeBoton;
    platform::Ref<ControlSliderRopa> sliderRopa;
    bool resetRopaAlCambiarCategoria = true;
    platform::Ref<platform::Animator> animatorCamara;
    std::string intPosicionCamara = "posicion";

    // Stored in the preference "indiceCategoriaActual"; the Face tab at first.
    int IndiceCategoriaActual();
    void IndiceCategoriaActual(int value);

    void ActivarCategoria(int indice);
    void ResetRopa();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTab(int indice, int estado);
    void Camara(int posicion);
    int indiceCategoriaActual = -1;
};

}  // namespace game
