#pragma once
// The look of the notice, picked by the popup layer's animator state: an OK
// button, a reward notice with the coin art, no button (waits), or a cancel
// button.
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

class EstiloDeAviso : public platform::Component, public platform::IStateHook {
public:
    EstiloDeAviso() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    platform::Ref<platform::GameObject> boton;
    platform::Ref<platform::Text> textoBoton;
    platform::Ref<platform::GameObject> arteMonedas;

    void OnStateEnter(platform::Animator&, const platform::AnimatorStateInfo& state) override;
};

}  // namespace game
