#pragma once
// The shield stock. The shields work fills in the saved stock, its load and the
// power-up table; here only what a level asks of it.
#include <algorithm>

#include "platform/engine/GameObject.h"

namespace game {

class PowerupManager : public platform::Component {
public:
    static PowerupManager* Instance() { return instance_; }
    static constexpr int kMaxEquipados = 3;

    // At the start of a level: up to three of the owned shields are worn.
    void EquipShield() { equiped = std::min(amount, kMaxEquipados); }
    // An equipped shield took a hit and is used up.
    void DamageShield() {
        if (equiped <= 0) return;
        --equiped;
        --amount;
    }
    bool TieneEscudoEquipado() const { return equiped >= 1; }

    int amount = 0;   // shields owned
    int equiped = 0;  // worn in the running level

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline PowerupManager* instance_ = nullptr;
};

}  // namespace game
