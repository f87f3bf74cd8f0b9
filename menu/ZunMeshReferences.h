#pragma once
// The local avatar rig of a scene (menu or song scene): its special meshes
// (bare head, earrings, the hand variants some tops need), the pet, the
// trophy, the shield bubble, the aura glow and the online poses. Every outfit
// updater of the scene registers its renderer in `myMeshes`.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "menu/MallasEspeciales.h"
#include "platform/engine/Object.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

class AnimZunMenu;
class PetController;
class ShieldMeshReference;

class ZunMeshReferences : public platform::Component, public MallasEspeciales {
public:

    // Found in the scene on first use, kept until it is destroyed.
    static ZunMeshReferences* Singleton() {
        if (!instance_)
            if (auto* e = platform::Engine::CurrentOrNull()) instance_ = e->FindObjectOfType<ZunMeshReferences>();
        return instance_;
    }

    ZunMeshReferences() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // Scene values.
    platform::Ref<ShieldMeshReference> shield;
    platform::Ref<platform::GameObject> onlinePosition;
    platform::Ref<PetController> pet;
    platform::Ref<AnimZunMenu> anim;
    platform::Ref<platform::GameObject> trophy;
    platform::Color colorVortakuZun{0.7f, 0.35f, 1, 1};
    std::vector<Renderer> myMeshes;

    void CheckTrophies();
    void ShowCurrentPet();
    void HideCurrentPet();
    void LosePet(float timeToStop);
    void RevivePet();
    void CelebrateCurrentPet();
    void SpinCurrentPet();
    void MakeCurrentPetSad();
    void ActiveGlow();
    void DeactiveGlow();
    // The bubble shows when play starts with the shield power-up switched on.
    void SetShieldActive(bool active = true);
    void SetDamageShield();
    void MoveToVotePosition();
    void StartFightAnimation();
    void AnimarIdleOnline();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static inline ZunMeshReferences* instance_ = nullptr;
    platform::ScopedListener<> show_, hide_;
};

}  // namespace game
