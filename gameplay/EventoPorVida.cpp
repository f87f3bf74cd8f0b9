/*
 * Turns each life change announced by the score keeper into one of three designer events. Awake
 * subscribes and remembers the keeper, Start takes the maximum life as the first value to compare
 * with, and every later change is measured against the last one heard.
 */
#include "gameplay/EventoPorVida.h"

#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"

namespace game {

MngGameplay* EventoPorVida::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

void EventoPorVida::Awake() {
    MngGameplay* g = Gameplay();
    MngVidaYPuntos* s = g ? g->GetMngVidaYPuntos() : nullptr;
    if (!s) return;
    fuente_ = s;
    listener_ = s->AlVariarVida.AddListener([this](int v) { AlVariarVida(v); });
}

void EventoPorVida::Start() {
    MngGameplay* g = Gameplay();
    if (MngVidaYPuntos* s = g ? g->GetMngVidaYPuntos() : nullptr) ultimaVida = s->VidaMaxima();
}

void EventoPorVida::OnDestroy() {
    if (MngVidaYPuntos* s = fuente_.Get()) s->AlVariarVida.RemoveListener(listener_);
}

void EventoPorVida::AlVariarVida(int v) {
    int perdida = ultimaVida - v;
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    int danoToqueErrado = reglas && reglas->dano ? reglas->dano->Get(LevelData::TipoDeNota::SinNota) : 0;
    // With a wrong-tap damage of 5, a fall from 100 to 95 raises AlLastimar and one to 94
    // AlLastimarFull.
    if (perdida <= 0)
        AlCurar.Invoke();
    else if (perdida > danoToqueErrado)
        AlLastimarFull.Invoke();
    else
        AlLastimar.Invoke();
    ultimaVida = v;
}

}  // namespace game
