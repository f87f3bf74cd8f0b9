#pragma once
// The room service the game falls back to when none is installed: the
// in-process one, alone, so a search meets nobody and ends with the bot.
#include "platform/hosted/RoomService.h"

namespace game {

class ServicioDeSalas {
public:
    static platform::IRoomService* PorDefecto();
};

}  // namespace game
