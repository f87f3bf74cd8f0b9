#pragma once
// The currency of a price.

namespace game {

enum class CurrencyType { Oro = 0, Gemas = 1, OroGemas = 2, Gratis = 3, NoDisponible = 4 };

}  // namespace game
