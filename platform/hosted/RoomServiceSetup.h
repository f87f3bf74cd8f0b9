#pragma once
// Which room service the game uses, from its settings:
// - `rooms` ("HOST:PORT", from --rooms or ZQ_ROOMS): the room server there;
//   "local": the in-process service;
// - else `backend` (the back end's http(s)://HOST:PORT): the room server of
//   that zunquenzo-server, on the next port (PORT + 1, its default);
// - else the in-process service.
#include <memory>
#include <string>

#include "platform/hosted/RoomService.h"

namespace platform {

// Empty, with `error` set, when a setting is not an address.
std::unique_ptr<IRoomService> MakeRoomService(const std::string& rooms, const std::string& backend,
                                              std::string& error);

}  // namespace platform
