#pragma once
// The score keeper of a song scene: life, score, combo, maximum combo, bonus tier
// and misses, from the controller's note events and the scoring rules in force.
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/Eventos.h"
#include "core/content/LevelData.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class MngGameplay;

// A star's index (0 first) and its fill, 0 to 1.
using EventoEstrella = platform::Event<int, float>;

class MngVidaYPuntos : public platform::Component {
public:
    using ComboBonus = DefinicionDePuntajesCombosEtc::ComboBonus;
    using ValoresSegunTipoDeNota = DefinicionDePuntajesCombosEtc::ValoresSegunTipoDeNota;

    platform::Ref<MngGameplay> gameplay;  // scene value; MngGameplay::Singleton() when unset
    EventoInt AlVariarCombo;
    EventoInt AlVariarMaxCombo;
    EventoBonusBonus AlVariarBonus;
    EventoEstrella AlVariarEstrellas;
    EventoFloat AlVariarPuntaje;
    EventoInt AlVariarVida;
    EventoFloat AlVariarVidaNormalizada;
    int vida = 0;
    float puntos = 0;
    int cuentaMiss = 0;
    bool perdioPorObjetivos = false;
    int combo = 0;
    int maxCombo = 0;
    const ComboBonus* bonus = nullptr;
    float puntajeMaximo = 0;

    int Vida() const { return vida; }
    void Vida(int v);
    float Puntos() const { return puntos; }
    void Puntos(float s);
    int Combo() const { return combo; }
    void Combo(int c);
    int MaxCombo() const { return maxCombo; }
    const ComboBonus* Bonus() const { return bonus; }
    int VidaMaxima() const;
    float DificultadEstrellas() const;
    const DefinicionDePuntajesCombosEtc* PuntajesCombosEtc() const;
    MngGameplay* Gameplay() const;

    const ValoresSegunTipoDeNota& PuntosPorNota() const { return *PuntajesCombosEtc()->puntos; }
    const ValoresSegunTipoDeNota& CuracionPorNota() const { return *PuntajesCombosEtc()->curacion; }
    const ValoresSegunTipoDeNota& DanoPorNota() const { return *PuntajesCombosEtc()->dano; }
    const ValoresSegunTipoDeNota& NotaSubeCombo() const { return *PuntajesCombosEtc()->comboDa; }
    const ValoresSegunTipoDeNota& NotaPerdidaCortaCombo() const { return *PuntajesCombosEtc()->comboQuita; }

    // The score of every note hit perfectly in one unbroken combo, long notes held
    // to their end.
    float CalcularPuntajeMaximo() const;
    // The most any play can have scored once the song reaches `segundo`: every
    // note that starts by then, at the best grade with its whole hold, the
    // larger values in the higher combo tiers.
    float PuntajeMaximoHasta(double segundo) const;

    void OnAlTocarNota(LevelData::Nota* nota);
    void OnAlFallarNota(int riel);
    void OnAlPerderNota(LevelData::Nota* nota);
    void OnAlCargarNotaLarga(LevelData::Nota* nota, double valorAnterior);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool EscudoAbsorbe();
    void Subscribe();

    platform::ScopedListener<LevelData::Nota*> tocar_, perder_;
    platform::ScopedListener<int> fallar_;
    platform::ScopedListener<LevelData::Nota*, double> cargar_;
    bool subscribed_ = false;
    // The last bound asked for: a rival's scores of one frame share its time.
    mutable double hastaSegundo_ = -1;
    mutable size_t hastaNotas_ = 0;
    mutable float hastaValor_ = 0;
};

}  // namespace game
