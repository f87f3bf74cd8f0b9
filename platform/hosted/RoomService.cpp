/*
 * Holds the process-wide pointer to the room service in use and helpers that need no connection:
 * typed reads of call arguments, names for disconnect causes, and the clean-up of nicknames and
 * room names. The two clean-ups treat bad input differently: a nickname is repaired character by
 * character over decoded UTF-8, while a room name is accepted whole or answered with an empty
 * string. Apart from the installed pointer, nothing here keeps state between calls.
 */
#include "platform/hosted/RoomService.h"

#include <cctype>

namespace platform {

namespace {
// Returned by reference so that Install() and Current() share one slot, which is null until the
// first Install().
IRoomService*& Installed() {
    static IRoomService* service = nullptr;
    return service;
}

// The stored type must match exactly: an int32 argument is not read as a float. On false `out`
// keeps its old value, so a caller can preset a default.
template <class T>
bool ReadArg(const RoomArgs& args, size_t index, T& out) {
    if (index >= args.size()) return false;
    const T* v = std::get_if<T>(&args[index]);
    if (!v) return false;
    out = *v;
    return true;
}

// Next code point of UTF-8 text at `i`, or -1 for an invalid sequence (one
// byte is then skipped).
long NextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    // The mask keeps the lead byte's value bits. For C3 A9, len is 2 and 0x7f >> 2 is 0x1f, which
    // leaves 3; the next byte then makes (3 << 6) | 0x29 = 0xe9.
    long cp = len == 1 ? c : c & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xc0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    // Smallest code point allowed for each length, so an overlong form such as C0 80 (value 0,
    // below 0x80) is refused.
    static constexpr long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++i;
        return -1;
    }
    i += len;
    return cp;
}

bool Invisible(long cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || (cp >= 0x200b && cp <= 0x200f) ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
}
}  // namespace

IRoomService* RoomService::Current() { return Installed(); }
void RoomService::Install(IRoomService* service) { Installed() = service; }

bool RoomArg(const RoomArgs& a, size_t i, bool& out) { return ReadArg(a, i, out); }
bool RoomArg(const RoomArgs& a, size_t i, std::int32_t& out) { return ReadArg(a, i, out); }
bool RoomArg(const RoomArgs& a, size_t i, float& out) { return ReadArg(a, i, out); }
bool RoomArg(const RoomArgs& a, size_t i, std::string& out) { return ReadArg(a, i, out); }
bool RoomArg(const RoomArgs& a, size_t i, std::vector<std::string>& out) {
    return ReadArg(a, i, out);
}
bool RoomArg(const RoomArgs& a, size_t i, std::vector<std::int32_t>& out) {
    return ReadArg(a, i, out);
}

const char* RoomDisconnectCauseName(RoomDisconnectCause cause) {
    switch (cause) {
        case RoomDisconnectCause::None:
            return "None";
        case RoomDisconnectCause::ClientRequest:
            return "ClientRequest";
        case RoomDisconnectCause::MaxConcurrentUsers:
            return "MaxConcurrentUsers";
        case RoomDisconnectCause::ConnectFailed:
            return "ConnectFailed";
        case RoomDisconnectCause::Timeout:
            return "Timeout";
        case RoomDisconnectCause::ServerClosed:
            return "ServerClosed";
        case RoomDisconnectCause::ProtocolError:
            return "ProtocolError";
        case RoomDisconnectCause::SessionRejected:
            return "SessionRejected";
        case RoomDisconnectCause::NoDisplayName:
            return "NoDisplayName";
    }
    return "Unknown";
}

std::string IRoomService::NicknameOf(int actor) const {
    for (const auto& p : Players())
        if (p.actor == actor) return p.nickname;
    return {};
}

std::string CleanNickname(const std::string& nickname) {
    std::string out;
    int chars = 0;
    bool inTag = false;
    // Only kept characters count towards the limit; markup and skipped bytes use none of it.
    for (size_t i = 0; i < nickname.size() && chars < kMaxNicknameChars;) {
        size_t start = i;
        long cp = NextCodePoint(nickname, i);
        if (cp < 0 || Invisible(cp)) continue;
        if (cp == '<') {
            // A tag runs to the next '>'; a '<' that never closes is dropped alone.
            if (nickname.find('>', i) != std::string::npos) inTag = true;
            continue;
        }
        if (cp == '>') {
            inTag = false;
            continue;
        }
        if (inTag) continue;
        // Drops leading spaces and all but the first of a run. One space can still end the text,
        // also after the cut, hence the trim below.
        if (cp == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.append(nickname, start, i - start);
        ++chars;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string CanonicalRoomName(const std::string& name) {
    size_t b = 0, e = name.size();
    while (b < e && std::isspace(static_cast<unsigned char>(name[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(name[e - 1]))) --e;
    if (e == b || e - b > static_cast<size_t>(kMaxRoomNameChars)) return {};
    std::string out;
    for (size_t i = b; i < e; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // isalnum() depends on the C locale, so bytes from 0x80 up are refused separately to keep
        // names ASCII.
        if (!std::isalnum(c) || c >= 0x80) return {};
        out.push_back(static_cast<char>(std::toupper(c)));
    }
    return out;
}

}  // namespace platform
