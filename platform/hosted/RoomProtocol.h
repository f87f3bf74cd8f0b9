#pragma once
// The room service's messages, shared by the in-process hub, the room server
// and its client. On the wire each message is a frame: a little-endian uint32
// length, then that many bytes of payload. A payload is a message type byte
// followed by every field of RoomMessage in a fixed order; the reader checks
// every length against what is left and rejects trailing bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosted/RoomService.h"

namespace platform {

// 2: the hello carries the back end's session token, the welcome the
// nickname the service gives, a refusal its reason.
inline constexpr int kRoomProtocolVersion = 2;
// Frames longer than kMaxMessageBytes are refused and skipped; past this the
// connection is dropped rather than read any further.
inline constexpr std::uint32_t kMaxSkippedFrameBytes = 64 * 1024;

enum class RoomMsg : std::uint8_t {
    // client to service
    Hello = 1,        // a: protocol version, text: nickname, args: [session token] (may be empty)
    SetNickname = 2,  // text
    JoinRandom = 3,   // a: player limit (0 any), props: expected
    CreateRoom = 4,   // text: name, a: player limit, flag: open, b: visible, props, keys: lobby keys
    JoinRoom = 5,     // text: name
    LeaveRoom = 6,
    SetRoomOpen = 7,  // flag
    Instantiate = 8,  // a: view id, text: template, args: data
    Destroy = 9,      // a: view id
    Call = 10,        // a: view id, b: RoomCallTarget, text: method, args
    Ping = 11,
    Bye = 12,
    // service to client
    Welcome = 32,          // text: the nickname the service gives this client
    Refused = 33,          // a: RoomDisconnectCause, text: why; the service closes the connection next
    Joined = 34,           // text: room, a: limit, flag: open, b: local actor, c: master, d: 1 when created, props, players
    JoinFailed = 35,       // a: 0 random, 1 create, 2 join; b: code; text: message
    PlayerEntered = 36,    // a: actor, text: nickname
    PlayerLeft = 37,       // a: actor
    MasterChanged = 38,    // a: actor
    NicknameChanged = 39,  // a: actor, text
    OpenChanged = 40,      // flag
    LeftRoom = 41,
    ObjectCreated = 42,    // a: view id, b: owner, text: template, args: data
    ObjectDestroyed = 43,  // a: view id
    CallDelivered = 44,    // a: view id, b: sender, text: method, args
    Warning = 45,          // text: why the service refused something of this client
};

struct RoomWirePlayer {
    std::int32_t actor = 0;
    std::string nickname;
};

struct RoomMessage {
    RoomMsg type = RoomMsg::Ping;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    bool flag = false;
    std::string text;
    RoomArgs args;
    RoomProperties props;
    std::vector<std::string> keys;
    std::vector<RoomWirePlayer> players;
};

// The payload of a message (no length prefix).
std::string EncodeRoomMessage(const RoomMessage& m);
// Empty when the payload is not one well-formed message.
std::optional<RoomMessage> DecodeRoomMessage(std::string_view payload);
// The length prefix for a payload.
std::string RoomFrameHeader(std::uint32_t payloadBytes);
std::uint32_t ReadRoomFrameHeader(const unsigned char* four);

// "" when every string, array and count of the arguments is within the
// limits, else why not.
std::string CheckRoomArgs(const RoomArgs& args);
std::string CheckRoomProperties(const RoomProperties& props);

}  // namespace platform
