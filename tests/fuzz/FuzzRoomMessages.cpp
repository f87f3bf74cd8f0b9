// What peers send the room service: the input is a run of messages, each a
// byte naming one of three connected peers (its top bit: the peer then drops
// its connection), a 16-bit length and the payload,
// fed to the room hub (the code behind the in-process service and the room
// server). Whatever the hub says back must be a message its clients read.
#include <cstdlib>
#include <map>

#include "platform/hosted/RoomHub.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzzsupport::DataFolder();
    platform::RoomHub::Options options;
    options.log = [](platform::LogLevel, const std::string&) {};
    options.maxBufferedCalls = 8;
    std::map<int, bool> closed;
    platform::RoomHub hub(
        options,
        [&](int peer, std::string payload) {
            if (closed[peer]) abort();  // nothing goes to a closed peer
            if (payload.size() > 64 * 1024 || !platform::DecodeRoomMessage(payload)) abort();
        },
        [&](int peer) { closed[peer] = true; });
    int peers[3] = {hub.AddPeer(), hub.AddPeer(), hub.AddPeer()};
    size_t at = 0;
    while (at + 3 <= size) {
        int who = peers[(data[at] & 0x7f) % 3];
        bool drop = (data[at] & 0x80) != 0;
        size_t n = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        n = std::min(n, size - at);
        if (n > static_cast<size_t>(platform::kMaxMessageBytes))
            hub.Oversized(who, static_cast<std::uint32_t>(n));
        else if (!closed[who])
            hub.Receive(who, std::string_view(reinterpret_cast<const char*>(data + at), n));
        at += n;
        if (drop) hub.RemovePeer(who, "fuzz");
    }
    return 0;
}
