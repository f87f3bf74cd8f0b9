/*
 * Switches the object on before playing its systems and off before stopping them, skipping any
 * reference that resolves to nothing.
 */
#include "gameplay/ActivadorDeParticulas.h"

namespace game {

void ActivadorDeParticulas::ActivarParticulas() {
    gameObject()->SetActive(true);
    for (auto& p : particulas)
        if (platform::ParticleSystem* s = p.Get()) s->Play();
}

void ActivadorDeParticulas::DesactivarParticulas() {
    gameObject()->SetActive(false);
    for (auto& p : particulas)
        if (platform::ParticleSystem* s = p.Get()) s->Stop();
}

}  // namespace game
