#pragma once
// The shield stock: shields are collected as rewards up to a cap, up to three
// are worn at the start of a campaign or challenge level, and each worn one
// absorbs a miss. The player can switch the power-up off; the switch is saved.
#include <map>
#include <memory>

#include "core/state/PowerUpType.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class Powerup {
public:
    Powerup(PowerUpType type_, int amount_, bool active_ = true) : type(type_), amount(amount_), active(active_) {}

    // The menu's power-up switch; off also takes off what is worn. Saves.
    void SetActive(bool value);

    PowerUpType type;
    platform::Event<> OnUse;
    int amount;
    int equiped = 0;  // worn in the running level; never saved
    bool active;
};

class PowerupManager : public platform::Component {
public:
    static PowerupManager* Instance() { return instance_; }

    // Forgets the stock and loads it from the save tree (waiting for the tree).
    void Initialize();
    void AddShield(int amount);
    void EquipShield();
    void DamageShield();
    void SaveData();

    // Null until the first shield arrives, and after a level start drops an
    // empty stock.
    Powerup* Shield() const;
    bool TieneEscudoEquipado() const { return Shield() && Shield()->equiped >= 1; }
    int Equipados() const { return Shield() ? Shield()->equiped : 0; }
    int Amount() const { return Shield() ? Shield()->amount : 0; }

    std::map<PowerUpType, std::unique_ptr<Powerup>> powerUp;
    platform::Event<> OnAddShield;
    int maxShields = 10;
    int maxEquipados = 3;

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    platform::Routine LoadRoutine();
    void AddShield(int amount, bool active);
    static inline PowerupManager* instance_ = nullptr;
    int loadRoutine_ = 0;
};

}  // namespace game
