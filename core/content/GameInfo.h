#pragma once

namespace game {
const char* GameName();
const char* GameVersion();
}  // namespace game
