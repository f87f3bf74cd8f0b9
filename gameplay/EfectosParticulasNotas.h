#pragma once
// Particle feedback at the hit line: a burst on the rail of each hit, wrong tap
// and missed note, tinted with the hit's grade; a stream while a long note is
// held; a missed long note bursting along its rail; a haptic per hit and miss.
#include <map>
#include <memory>
#include <vector>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "gameplay/ControladorParticulasPorNotas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/hosted/Haptics.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class GameRielesRenderer;
class MngGameplay;

class EfectosParticulasNotas : public platform::Component {
public:
    using Nota = LevelData::Nota;
    using ValorDePrecision = DefinicionDePuntajesCombosEtc::ValorDePrecision;
    template <class T>
    using Ref = platform::Ref<T>;

    // Edit mode: a deleted long note sparkles at this spacing along its length.
    static constexpr double kPasoChispas = 0.1;

    EfectosParticulasNotas() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    Ref<MngGameplay> gameplay;  // MngGameplay::Singleton() when unset
    Ref<GameRielesRenderer> gameRielesRenderer;
    Ref<platform::ParticleSystem> efectosNotaTocada;
    float factorEmitTocadaLarga = 0.5f;
    Ref<platform::ParticleSystem> efectosColaDeLarga;
    float factorEmitColaDeLarga = 0.5f;
    Ref<platform::ParticleSystem> efectosNotaPerdida;
    float factorEmitPerdidaLarga = 0.5f;
    // By the grade's index in the scoring rules.
    std::vector<Ref<platform::ParticleSystem>> efectosSegunPrecision = std::vector<Ref<platform::ParticleSystem>>(3);

    std::unique_ptr<ControladorParticulasPorNotas> controladorEfectoTocada, controladorEfectoPerdida,
        controladorEfectoColaDeLarga;
    std::map<const ValorDePrecision*, std::unique_ptr<ControladorParticulasPorNotas>> controladorParticulasPorPrecision;

    MngGameplay* Gameplay() const;
    std::vector<platform::ParticleSystem*> ArrayDeParticulas() const;
    void InicializarPartSys();

    // Controller handlers.
    void AlTocarNota(Nota* nota);
    void AlCargarNotaLarga(Nota* nota, double suma);
    void AlFallarNota(int riel);
    void AlPerderNota(Nota* nota);

protected:
    void Start() override;

private:
    // Takes the note's values, not the note: an edited note is deleted right after.
    platform::Routine ReventandoNotaLarga(double segundo, double duracion, int riel);
    void Emitir(ControladorParticulasPorNotas& c, const platform::Matrix4x4& m, LevelData::TipoDeNota tipo, bool porBurst);
    const ValorDePrecision* GradoDeFallo() const;
    static void Vibrar(platform::HapticKind kind);
};

}  // namespace game
