#pragma once
// The shield bubble around the avatar: coloured by the shields left, flashing
// its pattern after each hit, hidden at the end of play or after the last shield.
#include <memory>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class ShieldMeshReference : public platform::Component {
public:
    ShieldMeshReference() { wantsUpdate_ = false; }

    platform::Ref<platform::ParticleSystem> damageParticles;
    platform::Ref<platform::GameObject> ZunTransform;
    // The bubble's own material instance (the engine has no mesh renderer to hold it).
    std::shared_ptr<platform::Material> mesh;
    platform::Ref<platform::Animator> anim;
    // By the number of shields left minus one.
    std::vector<platform::Color> color;
    int uses = 0;

    void OnActive();
    void OnGetDamage();
    void AnimShield();
    void Deactive();

protected:
    void LateUpdate() override;

private:
    void Fresnel(int indice);
    bool suscripto_ = false;
};

}  // namespace game
