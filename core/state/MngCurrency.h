#pragma once
// The wallet: gold coins and gems, mirrored into the save tree's currency section.
#include <cstdint>

namespace game {

class MngCurrency {
public:
    static constexpr const char* monedasKey = "monedas";
    static constexpr const char* gemasKey = "gemas";

    static std::int32_t Monedas() { return monedas; }
    static std::int32_t Gemas() { return gemas; }
    // Neither copies to the save nor writes it.
    static void Monedas(std::int32_t value) { monedas = value; }
    static void Gemas(std::int32_t value) { gemas = value; }

    // Additions saturate at the int32 limits. A subtraction may leave a balance
    // below 0: callers check CanBuy first.
    static void AddMonedas(std::int32_t value, bool save);
    static void RestMonedas(std::int32_t value, bool save);
    static void AddGemas(std::int32_t value, bool save);
    static void RestGemas(std::int32_t value, bool save);

    // Copies both balances into the save tree, and writes it when `save`.
    static void SaveData(bool save);
    // Takes both balances from the save tree.
    static void LoadData();
    static bool CanBuy(std::int32_t coins, std::int32_t gems) { return monedas >= coins && gemas >= gems; }

    static inline std::int32_t monedas = 0;
    static inline std::int32_t gemas = 0;
};

}  // namespace game
