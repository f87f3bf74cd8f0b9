/*
 * Turns a session token into an account for the room hub with a single store read. An empty token
 * is refused before the store is asked; otherwise either displayName is set, or refusal and why
 * are.
 */
#include "server/RoomAccounts.h"

namespace server {

platform::RoomHub::Account LookUpRoomAccount(platform::BackendStoreApi& store, const std::string& token) {
    platform::RoomHub::Account account;
    if (token.empty()) {
        account.refusal = platform::RoomDisconnectCause::SessionRejected;
        account.why = "it brought no session: log in to play online";
        return account;
    }
    auto info = store.GetAccountInfo(token);
    if (!info.Ok()) {
        account.refusal = platform::RoomDisconnectCause::SessionRejected;
        // A failing store refuses the player too, with the same cause; only why differs.
        account.why = info.code == platform::BackendCode::SessionRejected
                          ? "its session is unknown, expired or revoked"
                          : "its session could not be checked (" + info.report + ")";
    } else if (info.value.displayName.empty()) {
        account.refusal = platform::RoomDisconnectCause::NoDisplayName;
        account.why = "its account has no display name";
    } else {
        account.displayName = info.value.displayName;
    }
    return account;
}

}  // namespace server
