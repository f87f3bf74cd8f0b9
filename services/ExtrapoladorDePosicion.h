#pragma once
// Places its object on the ray from the main camera through `proyeccion`, beyond
// `origen` by `distancia`.
#include "platform/engine/GameObject.h"

namespace game {

class ExtrapoladorDePosicion : public platform::Component {
public:
    ExtrapoladorDePosicion() { wantsUpdate_ = false; }

    platform::Ref<platform::GameObject> origen;
    platform::Ref<platform::GameObject> proyeccion;
    float distancia = 15;

    void ActualizarManual() { Actualizar(); }

protected:
    void LateUpdate() override { Actualizar(); }

private:
    void Actualizar();
};

}  // namespace game
