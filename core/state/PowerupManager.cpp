/*
 * Holds the stocks in the powerUp map and mirrors them into the saved records. Initialize empties
 * the map, and a coroutine refills it once the save tree exists. AddShield, DamageShield and
 * Powerup::SetActive save straight away, while EquipShield changes memory only. DamageShield takes
 * a shield only after EquipShield has equipped some.
 */
#include "core/state/PowerupManager.h"

#include <algorithm>

#include "core/content/ContentLoader.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"

namespace game {

void Powerup::SetActive(bool value) {
    active = value;
    // Switching back on does not restore the equipped count, so EquipShield must run again before
    // DamageShield has an effect.
    if (!value) equiped = 0;
    if (PowerupManager* m = PowerupManager::Instance()) m->SaveData();
}

void PowerupManager::Awake() {
    wantsUpdate_ = wantsLateUpdate_ = false;
    if (!platform::ClaimSingleton(instance_, this, false)) return;
    if (std::optional<platform::Json> j = ContentLoader::Load("powerups")) {
        maxShields = platform::JsonInt(*j, "maxShields", maxShields);
        maxEquipados = platform::JsonInt(*j, "maxEquipados", maxEquipados);
    }
}

Powerup* PowerupManager::Shield() const {
    auto it = powerUp.find(PowerUpType::Shield);
    return it == powerUp.end() ? nullptr : it->second.get();
}

void PowerupManager::Initialize() {
    powerUp.clear();
    // Stops a load still waiting for the save tree; two of them would both add to the emptied map,
    // turning 3 saved shields into 6.
    if (loadRoutine_ != 0) StopCoroutine(loadRoutine_);
    loadRoutine_ = StartCoroutine(LoadRoutine());
}

platform::Routine PowerupManager::LoadRoutine() {
    while (!SaveManager::save) co_await platform::EndOfFrame{};
    // Copied first: adding rewrites the saved records.
    std::vector<PowerUpItemData> saved = SaveManager::save->powerupData.powerUps;
    // Records of 0 or less are skipped, so they create no stock and Shield() stays null.
    for (const PowerUpItemData& item : saved)
        if (item.powerUpType == PowerUpType::Shield && item.amount > 0) AddShield(item.amount, item.active);
    loadRoutine_ = 0;
}

void PowerupManager::AddShield(int amount) { AddShield(amount, true); }

void PowerupManager::AddShield(int amount, bool active) {
    // An existing stock keeps its own switch; the active argument counts only when a new one is
    // made.
    if (Powerup* s = Shield()) {
        // Summed wide: a damaged save can hold amounts near the int limit.
        long long total = static_cast<long long>(s->amount) + amount;
        // With maxShields at 5, 4 + 3 gives 5. The inner max keeps the upper bound from dropping
        // below 0, which clamp does not allow.
        s->amount = static_cast<int>(std::clamp<long long>(total, 0, std::max(0, maxShields)));
        OnAddShield.Invoke();
        SaveData();
        return;
    }
    // A new stock takes its switch from the saved record, so the off switch
    // reaches "save.dat" at once and survives the next restart.
    powerUp[PowerUpType::Shield] =
        std::make_unique<Powerup>(PowerUpType::Shield, std::clamp(amount, 0, std::max(0, maxShields)), active);
    SaveData();
    OnAddShield.Invoke();
}

void PowerupManager::EquipShield() {
    Powerup* s = Shield();
    if (!s) return;
    // DamageShield leaves a used-up stock in the map, and it is dropped here. This destroys the
    // Powerup, so pointers taken earlier from Shield() must not be used afterwards.
    if (s->amount <= 0) {
        powerUp.erase(PowerUpType::Shield);
        return;
    }
    // With maxEquipados at 3, a stock of 5 equips 3 and a stock of 2 equips 2.
    if (s->equiped <= maxEquipados && s->active) s->equiped = std::min(s->amount, maxEquipados);
}

void PowerupManager::DamageShield() {
    Powerup* s = Shield();
    if (!s || s->equiped <= 0 || !s->active) return;
    // Both counts fall together: 5 in stock with 3 equipped become 4 and 2. At 0 equipped the
    // check above ignores further hits.
    --s->amount;
    --s->equiped;
    s->OnUse.Invoke();
    SaveData();
}

void PowerupManager::SaveData() {
    if (!SaveManager::save) return;
    auto& records = SaveManager::save->powerupData.powerUps;
    // Walks the stocks, not the records, so a record whose stock is gone keeps its last saved
    // values.
    for (const auto& entry : powerUp) {
        const PowerUpType type = entry.first;
        const Powerup* stock = entry.second.get();
        auto it = std::find_if(records.begin(), records.end(), [type](const PowerUpItemData& r) { return r.powerUpType == type; });
        if (it == records.end()) {
            records.push_back({type, stock->amount, stock->active});
        } else {
            it->amount = stock->amount;
            it->active = stock->active;
            platform::Log::Message("Guardo: " + std::to_string(stock->amount));
        }
    }
    if (SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

}  // namespace game
