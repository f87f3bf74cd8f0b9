#include "menu/ZunMeshReferences.h"

#include "core/state/PowerupManager.h"
#include "gameplay/ShieldMeshReference.h"

namespace game {

void ZunMeshReferences::SetShieldActive(bool active) {
    shieldActive = active;
    ShieldMeshReference* bubble = shield.Get();
    PowerupManager* stock = PowerupManager::Instance();
    if (!active || !bubble || !stock || !stock->Shield() || !stock->Shield()->active) return;
    bubble->gameObject()->SetActive(true);
    bubble->OnActive();
}

void ZunMeshReferences::SetDamageShield() {
    ++shieldHits;
    if (ShieldMeshReference* bubble = shield.Get()) bubble->OnGetDamage();
}

}  // namespace game
