/*
 * Changes the two static balances and mirrors them into the save tree. Each addition or
 * subtraction goes through Saturated and then SaveData, while LoadData goes the other way and
 * overwrites what is in memory.
 */
#include "core/state/MngCurrency.h"

#include <algorithm>
#include <limits>

#include "core/state/SaveManager.h"

namespace game {
namespace {

// Callers compute in 64 bits, so the exact result is known before clamping: 2147483647 + 1 stays
// 2147483647 instead of overflowing.
std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void MngCurrency::AddMonedas(std::int32_t value, bool save) {
    Monedas(Saturated(std::int64_t{monedas} + value));
    SaveData(save);
}

void MngCurrency::RestMonedas(std::int32_t value, bool save) {
    Monedas(Saturated(std::int64_t{monedas} - value));
    SaveData(save);
}

void MngCurrency::AddGemas(std::int32_t value, bool save) {
    Gemas(Saturated(std::int64_t{gemas} + value));
    SaveData(save);
}

void MngCurrency::RestGemas(std::int32_t value, bool save) {
    Gemas(Saturated(std::int64_t{gemas} - value));
    SaveData(save);
}

void MngCurrency::SaveData(bool save) {
    // Without a save tree the new balance lives in memory only, until a later call copies it.
    if (!SaveManager::save) return;
    SaveManager::save->currencyData.monedas = monedas;
    SaveManager::save->currencyData.gemas = gemas;
    if (save && SaveManager::Instance) SaveManager::Instance->SaveGameData(false);
}

void MngCurrency::LoadData() {
    if (!SaveManager::save) return;
    monedas = SaveManager::save->currencyData.monedas;
    gemas = SaveManager::save->currencyData.gemas;
}

}  // namespace game
