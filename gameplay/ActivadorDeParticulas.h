#pragma once
// A switchable group of particle systems: on activates its object and plays
// them all, off deactivates it and stops them.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class ActivadorDeParticulas : public platform::Component {
public:
    ActivadorDeParticulas() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    std::vector<platform::Ref<platform::ParticleSystem>> particulas;

    void ActivarParticulas();
    void DesactivarParticulas();
};

}  // namespace game
