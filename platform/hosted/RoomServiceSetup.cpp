/*
 * Turns the two address settings into one room service, trying `rooms` first and the back end's
 * address second. A setting that does not parse gives null and an error text; it does not fall
 * through to the next choice.
 */
#include "platform/hosted/RoomServiceSetup.h"

#include <cstdlib>

#include "platform/hosted/LocalRoomService.h"
#include "platform/hosted/NetRoomService.h"

namespace platform {

std::unique_ptr<IRoomService> MakeRoomService(const std::string& rooms, const std::string& backend,
                                              std::string& error) {
    NetRoomService::Options net;
    if (const char* ca = std::getenv("ZQ_BACKEND_CA")) net.caFile = ca;
    if (rooms == "local" || (rooms.empty() && backend.empty()))
        return std::make_unique<LocalRoomService>(std::make_shared<LocalRoomHub>());
    if (!rooms.empty()) {
        std::string address = rooms;
        net.tls = address.rfind("tls://", 0) == 0;
        if (net.tls) address = address.substr(6);
        if (!NetRoomService::ParseAddress(address, net.host, net.port)) {
            error = "the room server is HOST:PORT or tls://HOST:PORT (or \"local\"), not \"" + rooms + "\"";
            return nullptr;
        }
        return std::make_unique<NetRoomService>(net);
    }
    net.tls = backend.rfind("https://", 0) == 0;
    auto scheme = backend.find("://");
    std::string address = scheme == std::string::npos ? backend : backend.substr(scheme + 3);
    // A path is cut off: an https back end at play:8443/api leaves play:8443, and the client then
    // uses port 8444 over TLS.
    if (auto slash = address.find('/'); slash != std::string::npos) address.resize(slash);
    // 65535 is refused because adding 1 below would leave the port range.
    if (!NetRoomService::ParseAddress(address, net.host, net.port) || net.port >= 65535) {
        error = "no room server address follows from the back end \"" + backend + "\"; give --rooms HOST:PORT";
        return nullptr;
    }
    net.port += 1;
    return std::make_unique<NetRoomService>(net);
}

}  // namespace platform
