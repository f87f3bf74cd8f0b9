#pragma once
// The local avatar rig of a scene. The avatar work fills in the rig; here only
// the calls a level makes.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace game {

class ShieldMeshReference;

class ZunMeshReferences : public platform::Component {
public:
    // Found in the scene on first use.
    static ZunMeshReferences* Singleton() {
        if (!instance_)
            if (auto* e = platform::Engine::CurrentOrNull()) instance_ = e->FindObjectOfType<ZunMeshReferences>();
        return instance_;
    }

    // The bubble shows when play starts with the shield power-up switched on.
    void SetShieldActive(bool active);
    void SetDamageShield();
    // The shield bubble around the avatar.
    platform::Ref<ShieldMeshReference> shield;
    void LosePet(float seconds) { petLostFor = seconds; }
    void RevivePet() { petLostFor = 0; }
    void MakeCurrentPetSad() { ++petSad; }
    void SpinCurrentPet() { ++petSpins; }
    void ActiveGlow() { glow = true; }
    void DeactiveGlow() { glow = false; }
    // Shows or hides the trophy from the global state.
    void CheckTrophies() { ++trophyChecks; }
    int trophyChecks = 0;

    bool shieldActive = false;
    int shieldHits = 0;
    float petLostFor = 0;
    int petSad = 0, petSpins = 0;
    bool glow = false;

protected:
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline ZunMeshReferences* instance_ = nullptr;
};

}  // namespace game
