/*
 * Turns gameplay note events into particles and vibration. Start wraps the configured systems in
 * controllers and subscribes to the four events; each handler takes a pose from the rails
 * renderer, sets a colour where a grade applies and emits through Emitir. Hits and misses replay
 * bursts, while held notes emit by time. A lost long note also starts a routine that keeps
 * sparking until the note's end time.
 */
#include "gameplay/EfectosParticulasNotas.h"

#include <cmath>

#include "core/state/GlobalData.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "platform/engine/Routine.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"

namespace game {

using platform::Matrix4x4;
using platform::ParticleSystem;
using TipoDeNota = LevelData::TipoDeNota;

MngGameplay* EfectosParticulasNotas::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

std::vector<ParticleSystem*> EfectosParticulasNotas::ArrayDeParticulas() const {
    // Unset references are not filtered out, so the list can hold null entries.
    std::vector<ParticleSystem*> out{efectosNotaTocada.Get(), efectosNotaPerdida.Get()};
    for (const auto& p : efectosSegunPrecision) out.push_back(p.Get());
    return out;
}

void EfectosParticulasNotas::Start() {
    InicializarPartSys();
    MngGameplay* g = Gameplay();
    if (!g) return;
    // The listeners hold a reference instead of a bare pointer, so an event raised after this
    // component is destroyed does nothing.
    platform::Ref<EfectosParticulasNotas> self(this);
    g->AlTocarNota.AddListener([self](Nota* n) { if (auto* s = self.Get()) s->AlTocarNota(n); });
    g->AlFallarNota.AddListener([self](int r) { if (auto* s = self.Get()) s->AlFallarNota(r); });
    g->AlCargarNotaLarga.AddListener([self](Nota* n, double d) { if (auto* s = self.Get()) s->AlCargarNotaLarga(n, d); });
    g->AlPerderNota.AddListener([self](Nota* n) { if (auto* s = self.Get()) s->AlPerderNota(n); });
}

// Can run again when a handler finds its controller missing: it replaces every controller, and
// burst routines already running carry on with their own copies.
void EfectosParticulasNotas::InicializarPartSys() {
    GameRielesRenderer* r = gameRielesRenderer.Get();
    // Half the note width: rails 2 wide with a factor of 0.5 give a radius of 0.5, which is also
    // the fallback without a renderer.
    float radio = r ? r->AnchoRieles() * r->factorAnchoNotas * 0.5f : 0.5f;
    auto envolver = [&](const Ref<ParticleSystem>& p, float factor) -> std::unique_ptr<ControladorParticulasPorNotas> {
        if (!p) return nullptr;
        return std::make_unique<ControladorParticulasPorNotas>(p.Get(), factor, radio);
    };
    controladorEfectoTocada = envolver(efectosNotaTocada, factorEmitTocadaLarga);
    controladorEfectoColaDeLarga = envolver(efectosColaDeLarga, factorEmitColaDeLarga);
    controladorEfectoPerdida = envolver(efectosNotaPerdida, factorEmitPerdidaLarga);
    controladorParticulasPorPrecision.clear();
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    if (!reglas) return;
    // Effects and grades are paired by index, and extra entries in the longer list are ignored.
    for (size_t i = 0; i < reglas->valorDePrecisions.size() && i < efectosSegunPrecision.size(); ++i) {
        if (!efectosSegunPrecision[i]) continue;
        const ValorDePrecision* grado = &reglas->valorDePrecisions[i];
        auto c = envolver(efectosSegunPrecision[i], factorEmitTocadaLarga);
        c->Color(grado->colorDePrecision);
        // The key is the grade's address inside the rules, so a lookup only succeeds with a
        // pointer to that same element.
        controladorParticulasPorPrecision[grado] = std::move(c);
    }
}

void EfectosParticulasNotas::Emitir(ControladorParticulasPorNotas& c, const Matrix4x4& m, TipoDeNota tipo, bool porBurst) {
    auto pose = ControladorParticulasPorNotas::PoseDeMatriz(m, c.particulasAsociadas.Get());
    if (porBurst)
        c.EmitirPorBurst(pose.pos, pose.euler, {1, 1, 1}, tipo);
    else
        c.EmitirPorTiempo(pose.pos, pose.euler, {1, 1, 1}, tipo);
}

const EfectosParticulasNotas::ValorDePrecision* EfectosParticulasNotas::GradoDeFallo() const {
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    // On the scale used in AlTocarNota, 1 is exact and 0 is the edge of the window, so -1 lies
    // well outside it.
    return reglas ? reglas->PrecisionDeNota(-1.0f, true) : nullptr;
}

void EfectosParticulasNotas::Vibrar(platform::HapticKind kind) {
    if (TzVibrationManager* v = TzVibrationManager::Instance()) v->Haptic(kind);
}

void EfectosParticulasNotas::AlTocarNota(Nota* nota) {
    if (!nota || !efectosNotaTocada || !gameRielesRenderer) return;
    if (!controladorEfectoTocada) InicializarPartSys();
    MngGameplay* g = Gameplay();
    const ValorDePrecision* grado = nota->tipoDePrecision;
    const DefinicionDePuntajesCombosEtc* reglas = GlobalData::PuntosCombosEtc();
    // A note that carries no grade yet gets one from its timing error. The late margin applies
    // once its time has passed, the early one before that: a note at 10.00 hit at 10.05 with a
    // late margin of 0.2 scores 1 - 0.05 / 0.2 = 0.75.
    if (!grado && g && reglas) {
        double ahora = g->Tiempo();
        double tolerancia = nota->segundo < ahora ? g->retrasoPermitido : g->anticipoPermitido;
        // A margin of zero or less is replaced by 1 to avoid dividing by zero.
        double precision = 1.0 - std::fabs(nota->segundo - ahora) / (tolerancia > 0 ? tolerancia : 1.0);
        grado = reglas->PrecisionDeNota(static_cast<float>(precision), true);
    }
    Matrix4x4 m = gameRielesRenderer->Transform3DNota(1.0f, nota->posicion);
    TipoDeNota tipo = nota->duracion > 0 ? TipoDeNota::Larga : TipoDeNota::Simple;
    if (grado) controladorEfectoTocada->Color(grado->colorDePrecision);
    Emitir(*controladorEfectoTocada, m, tipo, true);
    // The extra effect per grade is dropped at low quality; the coloured hit effect above still
    // plays.
    if (grado && QualityManager::currentSettings != GraphicsQuality::Low) {
        auto it = controladorParticulasPorPrecision.find(grado);
        if (it != controladorParticulasPorPrecision.end()) Emitir(*it->second, m, tipo, true);
    }
    Vibrar(platform::HapticKind::Selection);
}

// Emits one frame's share per call, so the density depends on being called once per frame while
// the note is held. Without a grade the previous colour stays.
void EfectosParticulasNotas::AlCargarNotaLarga(Nota* nota, double suma) {
    if (!nota || suma <= 0 || !efectosColaDeLarga || !gameRielesRenderer) return;
    if (!controladorEfectoColaDeLarga) InicializarPartSys();
    if (nota->tipoDePrecision) controladorEfectoColaDeLarga->Color(nota->tipoDePrecision->colorDePrecision);
    Emitir(*controladorEfectoColaDeLarga, gameRielesRenderer->Transform3DNota(1.0f, nota->posicion),
           TipoDeNota::ColaDeLarga, false);
}

void EfectosParticulasNotas::AlFallarNota(int riel) {
    // A rail of -1 means there is no place to show the miss, so neither particles nor vibration
    // follow.
    if (riel == -1 || !efectosNotaPerdida || !efectosNotaTocada || !gameRielesRenderer) return;
    if (!controladorEfectoPerdida || !controladorEfectoTocada) InicializarPartSys();
    Matrix4x4 m = gameRielesRenderer->Transform3DNota(1.0f, riel);
    // The hit effect is borrowed for the miss and keeps this colour until a later graded hit sets
    // its own.
    if (const ValorDePrecision* fallo = GradoDeFallo()) controladorEfectoTocada->Color(fallo->colorDePrecision);
    Emitir(*controladorEfectoTocada, m, TipoDeNota::Simple, true);
    Emitir(*controladorEfectoPerdida, m, TipoDeNota::Simple, true);
    Vibrar(platform::HapticKind::MediumImpact);
}

void EfectosParticulasNotas::AlPerderNota(Nota* nota) {
    if (!nota || !efectosNotaPerdida || !gameRielesRenderer) return;
    if (!controladorEfectoPerdida) InicializarPartSys();
    bool larga = nota->duracion > 0;
    Emitir(*controladorEfectoPerdida, gameRielesRenderer->Transform3DNota(*nota), larga ? TipoDeNota::Larga : TipoDeNota::Simple,
           true);
    // The values are copied out of the note, so the routine does not depend on the note staying
    // alive.
    if (larga) StartCoroutine(ReventandoNotaLarga(nota->segundo, nota->duracion, nota->posicion));
    Vibrar(platform::HapticKind::MediumImpact);
}

platform::Routine EfectosParticulasNotas::ReventandoNotaLarga(double segundo, double duracion, int riel) {
    MngGameplay* g = Gameplay();
    GameRielesRenderer* r = gameRielesRenderer.Get();
    if (!g || !r) co_return;
    // Computed once, before any wait, so the sparks stay at the point that matches the late limit
    // at the moment of the loss.
    Matrix4x4 P = r->Transform3DNota(r->ProgresoDeTiempo(g->Tiempo() - g->retrasoPermitido), riel);
    if (MngGameplay::Editando()) {
        // Counted steps: summing 0.1 drifts and would add a step past the end.
        for (int k = 0; segundo + k * kPasoChispas < segundo + duracion - 1e-9; ++k)
            if (controladorEfectoPerdida)
                Emitir(*controladorEfectoPerdida, r->Transform3DNota(r->ProgresoDeTiempo(segundo + k * kPasoChispas), riel),
                       TipoDeNota::Larga, false);
        co_return;
    }
    while (true) {
        // Looked up again every frame, because the gameplay object or the controller may be gone
        // after the wait.
        g = Gameplay();
        if (!g || !controladorEfectoPerdida) co_return;
        if (g->Tiempo() >= segundo + duracion) break;
        // Larga keeps the full emission rate, as only ColaDeLarga is scaled down.
        Emitir(*controladorEfectoPerdida, P, TipoDeNota::Larga, false);
        co_await platform::NextFrame{};
    }
    // A closing burst marks the end of the lost note.
    Emitir(*controladorEfectoPerdida, P, TipoDeNota::Larga, true);
}

}  // namespace game
