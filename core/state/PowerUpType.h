#pragma once
// The kinds of power-up the player can stock.

namespace game {

enum class PowerUpType { Shield = 0 };

}  // namespace game
