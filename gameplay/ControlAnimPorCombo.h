/*
 * Declares a component that does no per-frame work: it reacts when the score object reports a new
 * combo.
 */
#pragma once
// An animator float and two designer events driven by the combo.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class MngGameplay;
class MngVidaYPuntos;

class ControlAnimPorCombo : public platform::Component {
public:
    ControlAnimPorCombo() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    platform::Ref<MngGameplay> gameplay;  // MngGameplay::Singleton() when unset
    int comboMaximo = 30;
    std::string floatValorCombo;
    std::string animEjecutada;
    platform::Event<> AlSubir, AlPerder;
    // Starts at 0, so a first report of 0 raises neither event.
    int ultimoCombo = 0;

    MngGameplay* Gameplay() const;
    // Looked up on first use and cached; null when the object has no animator.
    platform::Animator* GetAnimator();
    void EjecutarAnimacion();
    void AlVariarCombo(int c);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Ref<platform::Animator> animator_;
    // The score object subscribed to, paired with listener_, the id needed to unsubscribe.
    platform::Ref<MngVidaYPuntos> fuente_;
    int listener_ = 0;
};

}  // namespace game
