/*
 * Returns the game's name and version as fixed string literals.
 */
#include "core/content/GameInfo.h"

namespace game {
const char* GameName() { return "ZUN Quenzo"; }
const char* GameVersion() { return "0.1.0"; }
}  // namespace game
