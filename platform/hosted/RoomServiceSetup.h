#pragma once
// Which room service the game uses, from its settings:
// - `rooms` ("HOST:PORT", from --rooms or ZQ_ROOMS): the room server there,
//   over TLS when written "tls://HOST:PORT"; "local": the in-process service;
// - else `backend` (the back end's http(s)://HOST:PORT): the room server of
//   that zunquenzo-server, on the next port (PORT + 1, its default), over TLS
//   when the back end is https;
// - else the in-process service.
// Over TLS the server's certificate is checked with the system's authorities,
// or with those in the file ZQ_BACKEND_CA names (as for the back end).
#include <memory>
#include <string>

#include "platform/hosted/RoomService.h"

namespace platform {

// Empty, with `error` set, when a setting is not an address.
std::unique_ptr<IRoomService> MakeRoomService(const std::string& rooms, const std::string& backend,
                                              std::string& error);

}  // namespace platform
