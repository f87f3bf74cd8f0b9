/*
 * Drives the look of a shield. OnActive sets its colour and motion; OnGetDamage plays the hit,
 * then either resumes the motion after half a second or turns the mesh black and deactivates the
 * object.
 */
#include "gameplay/ShieldMeshReference.h"

#include "core/state/PowerupManager.h"
#include "gameplay/MngGameplay.h"

namespace game {

void ShieldMeshReference::Fresnel(int indice) {
    // An index the colours lack keeps the last colour rather than reading past them.
    if (mesh && indice >= 0 && indice < static_cast<int>(color.size()))
        mesh->SetColor("_fresnelColor", color[static_cast<size_t>(indice)]);
}

void ShieldMeshReference::OnActive() {
    // suscripto_ keeps repeated activations from adding the listeners again.
    if (MngGameplay* g = MngGameplay::Singleton(); g && !suscripto_) {
        suscripto_ = true;
        platform::Ref<ShieldMeshReference> self(this);
        auto ocultar = [self] {
            if (auto* s = self.Get()) s->Deactive();
        };
        g->AlGanar.AddListener(ocultar);
        g->AlPerder.AddListener(ocultar);
    }
    Fresnel(2);
    AnimShield();
}

void ShieldMeshReference::AnimShield() {
    if (mesh) mesh->SetFloat("_patternSpeed", 0.2f);
    if (platform::Animator* a = anim.Get()) a->SetEnabled(true);
}

void ShieldMeshReference::OnGetDamage() {
    if (platform::ParticleSystem* p = damageParticles.Get()) {
        // uses still holds its value from before this hit, so the particles take the old colour
        // and the mesh the new one.
        if (uses >= 0 && uses < static_cast<int>(color.size())) p->startColor = color[static_cast<size_t>(uses)];
        p->Play();
    }
    if (platform::Animator* a = anim.Get()) a->SetEnabled(false);
    PowerupManager* stock = PowerupManager::Instance();
    if (stock && stock->Shield()) {
        // Three equipped gives index 2, the colour OnActive starts with; none gives -1 and falls
        // through to the deactivation below.
        uses = stock->Equipados() - 1;
        if (uses >= 0) {
            if (mesh) mesh->SetFloat("_patternSpeed", 0);
            Fresnel(uses);
            Invoke([this] { AnimShield(); }, 0.5f);
            return;
        }
    }
    if (mesh) mesh->SetColor("_fresnelColor", platform::Color{0, 0, 0, 1});
    Invoke([this] { Deactive(); }, 0.5f);
}

void ShieldMeshReference::Deactive() { gameObject()->SetActive(false); }

void ShieldMeshReference::LateUpdate() {
    if (platform::GameObject* z = ZunTransform.Get()) transform().SetPosition(z->transform().position());
}

}  // namespace game
