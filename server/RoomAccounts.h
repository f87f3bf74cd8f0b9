#pragma once
// Who a room-service player is: the account behind a session token of the
// back end the room server runs beside. A read of the session and the
// account, nothing written.
#include <string>

#include "platform/hosted/BackendStore.h"
#include "platform/hosted/RoomHub.h"

namespace server {

// The account's display name, or why the player is refused: no live session
// (SessionRejected) or an account without a display name (NoDisplayName).
platform::RoomHub::Account LookUpRoomAccount(platform::BackendStoreApi& store, const std::string& token);

}  // namespace server
