/*
 * Drives a particle system by hand for note effects. The constructor copies the system's bursts,
 * makes a reduced set for long-note tails and picks a component to host coroutines. EmitirPorBurst
 * then starts one routine per burst, while EmitirPorTiempo emits a single frame's share at once.
 * Both write the pose into the system's one shared shape just before emitting, so callers may use
 * different poses in turn.
 */
#include "gameplay/ControladorParticulasPorNotas.h"

#include <cmath>

#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace game {

using platform::ParticleSystem;
using platform::Vector3;
using Shape = platform::ParticleSystemShapeType;
using Multi = platform::ParticleSystemShapeMultiModeValue;

namespace {

// Each branch divides by four times one quaternion component, chosen to be well away from zero. A
// half turn about x has r00 = 1, r11 = r22 = -1 and trace -1, where the first formula would divide
// by zero; the second gives s = 4 and x = 1.
platform::Quaternion RotacionDeMatriz(const platform::Matrix4x4& m) {
    // Columns without their scale, then the usual trace method.
    Vector3 c[3];
    for (int i = 0; i < 3; ++i) c[i] = Vector3{m.m[i][0], m.m[i][1], m.m[i][2]}.Normalized();
    float r00 = c[0].x, r11 = c[1].y, r22 = c[2].z;
    float tr = r00 + r11 + r22;
    platform::Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(c[1].z - c[2].y) / s, (c[2].x - c[0].z) / s, (c[0].y - c[1].x) / s, 0.25f * s};
    } else if (r00 > r11 && r00 > r22) {
        float s = std::sqrt(1.0f + r00 - r11 - r22) * 2;
        q = {0.25f * s, (c[1].x + c[0].y) / s, (c[2].x + c[0].z) / s, (c[1].z - c[2].y) / s};
    } else if (r11 > r22) {
        float s = std::sqrt(1.0f + r11 - r00 - r22) * 2;
        q = {(c[1].x + c[0].y) / s, 0.25f * s, (c[2].y + c[1].z) / s, (c[2].x - c[0].z) / s};
    } else {
        float s = std::sqrt(1.0f + r22 - r00 - r11) * 2;
        q = {(c[2].x + c[0].z) / s, (c[2].y + c[1].z) / s, 0.25f * s, (c[0].y - c[1].x) / s};
    }
    return q;
}

platform::Routine Esperar(double segundos, bool realTime) {
    if (segundos > 0 && realTime) co_await platform::WaitForSecondsRealtime{segundos};
    if (segundos > 0 && !realTime) co_await platform::WaitForSeconds{segundos};
}

// Holds the system and the pose by value: the wrapper may be rebuilt while it runs.
platform::Routine Rafaga(platform::Ref<ParticleSystem> ref, platform::ParticleBurst burst, Vector3 pos, Vector3 rot,
                         Vector3 escala, std::shared_ptr<const platform::Mesh> mesh) {
    ParticleSystem* s = ref.Get();
    if (!s) co_return;
    co_await Esperar(burst.time, s->useUnscaledTime);
    // A cycle count of 0 or less still runs once.
    for (int ciclo = 0; ciclo < std::max(burst.cycleCount, 1); ++ciclo) {
        // The system may have been destroyed during the wait, so the pointer is fetched again
        // after each one.
        s = ref.Get();
        if (!s) co_return;
        // The chance is drawn anew for each cycle, so one burst can skip some cycles and emit in
        // others.
        if (ParticleSystem::Random01() <= burst.probability) {
            if (mesh) s->shape.mesh = mesh;
            // Set on each cycle because another emission may have moved the shared shape during
            // the wait.
            s->shape.position = pos;
            s->shape.rotation = rot;
            s->shape.scale = escala;
            if (s->shape.arcMode != Multi::Random) s->shape.arcMode = Multi::BurstSpread;
            // Half to even, as the default rounding mode does.
            s->Emit(static_cast<int>(std::nearbyint(burst.count.constant)));
        }
        // No wait follows the last cycle.
        if (ciclo + 1 < std::max(burst.cycleCount, 1)) co_await Esperar(burst.repeatInterval, s->useUnscaledTime);
    }
}

}  // namespace

ControladorParticulasPorNotas::ControladorParticulasPorNotas(ParticleSystem* sistema, float factor, float radioEmisor)
    : particulasAsociadas(sistema), factorEmisionNotaLarga(factor) {
    if (!sistema) return;
    platform::GameObject* go = sistema->gameObject();
    // Any component that is not a particle system can host the routines; one is added only when
    // none is found.
    for (const auto& c : go->components())
        if (c.get() != sistema && !dynamic_cast<ParticleSystem*>(c.get())) {
            coroutineGen = platform::Ref<platform::Component>(c.get());
            break;
        }
    if (!coroutineGen) coroutineGen = platform::Ref<platform::Component>(go->AddComponent<CosoParaQueTengaCoroutine>());
    if (sistema->shape.shapeType != Shape::Mesh) sistema->shape.radius = radioEmisor;
    sistema->loop = false;
    burstsNormal = sistema->emission.bursts;
    burstsLarga = burstsNormal;
    for (platform::ParticleBurst& b : burstsLarga) {
        // Rounded down, so at factor 0.5 a count of 5 becomes 2 and a count of 1 becomes 0.
        b.count.constant = std::floor(b.count.constant * factor);
        b.count.constantMin = std::floor(b.count.constantMin * factor);
        b.count.constantMax = std::floor(b.count.constantMax * factor);
    }
}

void ControladorParticulasPorNotas::EmitirPorBurst(Vector3 pos, Vector3 eulerRot, Vector3 escala, TipoDeNota tipo,
                                                   std::shared_ptr<const platform::Mesh> mesh) {
    ParticleSystem* s = particulasAsociadas.Get();
    platform::Component* host = coroutineGen.Get();
    if (!s || !host) return;
    // eulerRot is a by-value copy, so the caller's angles stay unchanged. With the default offset,
    // an x angle of 10 becomes -80.
    if (s->shape.shapeType == Shape::Cone) eulerRot += rotacionOffPorCono;
    // Only ColaDeLarga takes the reduced bursts; Larga uses the full ones, like Simple.
    const auto& bursts = tipo == TipoDeNota::ColaDeLarga ? burstsLarga : burstsNormal;
    for (const platform::ParticleBurst& b : bursts)
        host->StartCoroutine(Rafaga(particulasAsociadas, b, pos, eulerRot, escala, mesh));
}

void ControladorParticulasPorNotas::EmitirPorTiempo(Vector3 pos, Vector3 eulerRot, Vector3 escala, TipoDeNota tipo,
                                                    std::shared_ptr<const platform::Mesh> mesh) {
    ParticleSystem* s = particulasAsociadas.Get();
    if (!s) return;
    if (mesh) s->shape.mesh = std::move(mesh);
    if (s->shape.shapeType == Shape::Cone) eulerRot += rotacionOffPorCono;
    s->shape.position = pos;
    s->shape.rotation = eulerRot;
    s->shape.scale = escala;
    if (s->shape.arcMode != Multi::Random) s->shape.arcMode = Multi::PingPong;
    float dt = s->useUnscaledTime ? platform::Time::unscaledDeltaTime() : platform::Time::deltaTime();
    float n = s->emission.rateOverTime * dt;
    if (tipo == TipoDeNota::ColaDeLarga) n *= factorEmisionNotaLarga;
    // Rounded up, so any positive share emits at least one particle: a rate of 90 at 1/60 second
    // is 1.5 and emits 2, or 0.75 and 1 for a tail at factor 0.5. A zero frame time emits none.
    s->Emit(static_cast<int>(std::ceil(n)));
}

platform::Color ControladorParticulasPorNotas::Color() const {
    const ParticleSystem* s = particulasAsociadas.Get();
    return s ? s->startColor : platform::Color::White();
}

void ControladorParticulasPorNotas::Color(platform::Color value) {
    if (ParticleSystem* s = particulasAsociadas.Get()) s->startColor = value;
}

ControladorParticulasPorNotas::Pose ControladorParticulasPorNotas::PoseDeMatriz(const platform::Matrix4x4& m,
                                                                                const ParticleSystem* sistema) {
    platform::Matrix4x4 M = m;
    // A locally simulated system reads its shape in its own space, so the matrix is brought there
    // first; otherwise, or without a system, it is used as given.
    if (sistema && sistema->simulationSpace == platform::ParticleSystemSimulationSpace::Local)
        M = sistema->transform().WorldToLocalMatrix() * m;
    return {M.MultiplyPoint3x4({0, 0, 0}), RotacionDeMatriz(M).EulerAngles()};
}

}  // namespace game
