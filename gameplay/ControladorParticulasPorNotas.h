#pragma once
// Emits one particle system's particles by hand at a pose: its own bursts
// replayed on request, or one frame's share of its emission rate.
#include <vector>

#include "core/content/LevelData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class ControladorParticulasPorNotas {
public:
    using TipoDeNota = LevelData::TipoDeNota;

    // Hosts the burst routines on a system's object when it has no other component.
    class CosoParaQueTengaCoroutine : public platform::Component {
    public:
        CosoParaQueTengaCoroutine() {
            wantsUpdate_ = false;
            wantsLateUpdate_ = false;
        }
    };

    ControladorParticulasPorNotas(platform::ParticleSystem* sistema, float factorEmisionNotaLarga = 0.5f,
                                  float radioEmisor = 1.0f);

    platform::Ref<platform::ParticleSystem> particulasAsociadas;
    std::vector<platform::ParticleBurst> burstsNormal;
    std::vector<platform::ParticleBurst> burstsLarga;
    platform::Ref<platform::Component> coroutineGen;
    platform::Vector3 rotacionOffPorCono{-90, 0, 0};
    float factorEmisionNotaLarga = 0.5f;

    void EmitirPorBurst(platform::Vector3 pos, platform::Vector3 eulerRot, platform::Vector3 escala,
                        TipoDeNota tipoDeNota, std::shared_ptr<const platform::Mesh> mesh = nullptr);
    void EmitirPorTiempo(platform::Vector3 pos, platform::Vector3 eulerRot, platform::Vector3 escala,
                         TipoDeNota tipoDeNota, std::shared_ptr<const platform::Mesh> mesh = nullptr);

    platform::Color Color() const;
    void Color(platform::Color value);

    // The shape pose of an effect matrix: position of its origin and the Euler
    // angles (0..360) of its rotation, in the system's space.
    struct Pose {
        platform::Vector3 pos;
        platform::Vector3 euler;
    };
    static Pose PoseDeMatriz(const platform::Matrix4x4& m, const platform::ParticleSystem* sistema);
};

}  // namespace game
