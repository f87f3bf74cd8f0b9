/*
 * Follows the combo from Awake to OnDestroy, turning each change into an event and an animator
 * value relative to comboMaximo.
 */
#include "gameplay/ControlAnimPorCombo.h"

#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"

namespace game {

MngGameplay* ControlAnimPorCombo::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

platform::Animator* ControlAnimPorCombo::GetAnimator() {
    if (!animator_) animator_ = GetComponent<platform::Animator>();
    return animator_.Get();
}

void ControlAnimPorCombo::Awake() {
    MngGameplay* g = Gameplay();
    MngVidaYPuntos* s = g ? g->GetMngVidaYPuntos() : nullptr;
    if (!s) return;
    // Kept so that OnDestroy removes the listener from the same object it was added to, even if
    // Gameplay() resolves differently by then.
    fuente_ = s;
    listener_ = s->AlVariarCombo.AddListener([this](int c) { AlVariarCombo(c); });
}

void ControlAnimPorCombo::Start() {
    platform::Animator* a = GetAnimator();
    if (Gameplay() && a && !floatValorCombo.empty()) a->SetFloat(floatValorCombo, 0);
}

void ControlAnimPorCombo::OnDestroy() {
    if (MngVidaYPuntos* s = fuente_.Get()) s->AlVariarCombo.RemoveListener(listener_);
}

void ControlAnimPorCombo::AlVariarCombo(int c) {
    if (c < ultimoCombo)
        AlPerder.Invoke();
    else if (c > ultimoCombo)
        AlSubir.Invoke();
    // Stored after the events, so their handlers still read the previous combo here.
    ultimoCombo = c;
    platform::Animator* a = GetAnimator();
    // Disabling the component stops only the float, not the events. The ratio is not clamped: 15
    // of 30 gives 0.5, 45 gives 1.5.
    if (enabled() && a && !floatValorCombo.empty() && comboMaximo != 0)
        a->SetFloat(floatValorCombo, static_cast<float>(c) / static_cast<float>(comboMaximo));
}

void ControlAnimPorCombo::EjecutarAnimacion() {
    platform::Animator* a = GetAnimator();
    if (a && !animEjecutada.empty()) a->Play(animEjecutada, 0, 0);
}

}  // namespace game
