/*
 * Turns a RoomMessage into payload bytes and back, and checks values against the size limits.
 * EncodeRoomMessage drives a Writer and DecodeRoomMessage a Reader through the same fields in the
 * same order, so a change to one side needs the same change on the other. Writer has no failure
 * path and clips lengths to 16 bits, whereas Reader remembers its first failure and lets the
 * decoder test for it at the end. The Check functions stand apart from the encoding and return a
 * reason that can be shown.
 */
#include "platform/hosted/RoomProtocol.h"

#include <cstring>
#include <type_traits>

namespace platform {

namespace {

// These numbers are the bytes on the wire, so reordering or inserting entries makes both ends
// misread each other. New tags belong at the end.
enum class Tag : std::uint8_t { Null = 0, Bool, Int, Float, String, Strings, Ints, Floats };

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) {
        // Low byte first: 0x0102 goes out as 02 01.
        U8(static_cast<std::uint8_t>(v & 0xff));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void I32(std::int32_t v) {
        // Shifting the unsigned form keeps negative numbers well defined; -2 goes out as fe ff ff
        // ff.
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>((u >> (8 * i)) & 0xff));
    }
    void F32(float f) {
        std::uint32_t u;
        // Copies the bit pattern instead of converting the number, so 1.0f travels as 0x3f800000
        // and F32 in Reader restores it exactly.
        std::memcpy(&u, &f, 4);
        I32(static_cast<std::int32_t>(u));
    }
    // Lengths past 16 bits are cut here; the checks refuse them long before.
    void Str(const std::string& s) {
        auto n = static_cast<std::uint16_t>(std::min<size_t>(s.size(), 0xffff));
        U16(n);
        out_.append(s.data(), n);
    }
    // The array loops in Value stop at the same 0xffff, which keeps the written count equal to the
    // items that follow it.
    void Count(size_t n) { U16(static_cast<std::uint16_t>(std::min<size_t>(n, 0xffff))); }
    void Value(const RoomValue& v) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    U8(static_cast<std::uint8_t>(Tag::Null));
                } else if constexpr (std::is_same_v<T, bool>) {
                    U8(static_cast<std::uint8_t>(Tag::Bool));
                    U8(x ? 1 : 0);
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    U8(static_cast<std::uint8_t>(Tag::Int));
                    I32(x);
                } else if constexpr (std::is_same_v<T, float>) {
                    U8(static_cast<std::uint8_t>(Tag::Float));
                    F32(x);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    U8(static_cast<std::uint8_t>(Tag::String));
                    Str(x);
                } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                    U8(static_cast<std::uint8_t>(Tag::Strings));
                    Count(x.size());
                    for (size_t i = 0; i < x.size() && i < 0xffff; ++i) Str(x[i]);
                } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
                    U8(static_cast<std::uint8_t>(Tag::Ints));
                    Count(x.size());
                    for (size_t i = 0; i < x.size() && i < 0xffff; ++i) I32(x[i]);
                } else {
                    // This last branch stands for the float vector. A new alternative in RoomValue
                    // needs its own branch and tag above it.
                    U8(static_cast<std::uint8_t>(Tag::Floats));
                    Count(x.size());
                    for (size_t i = 0; i < x.size() && i < 0xffff; ++i) F32(x[i]);
                }
            },
            v);
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Bounds-checked cursor with a sticky failure: once ok_ is false, later reads return zero or empty
// values and pos_ stays put. Callers may therefore read several fields and test ok() once. It
// keeps only a view, so the payload must outlive it.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == in_.size(); }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint16_t U16() {
        // Two statements fix the order of the reads; within one expression the compiler could take
        // the high byte first.
        std::uint16_t lo = U8();
        std::uint16_t hi = U8();
        return static_cast<std::uint16_t>(lo | (hi << 8));
    }
    std::int32_t I32() {
        // One check covers the four bytes, since the loop below indexes without testing.
        if (!Need(4)) return 0;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return static_cast<std::int32_t>(u);
    }
    float F32() {
        auto u = static_cast<std::uint32_t>(I32());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::string Str() {
        size_t n = U16();
        if (!Need(n)) return {};
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // A count whose items take at least `minItemBytes` each must fit in what is left.
    size_t Count(size_t minItemBytes) {
        size_t n = U16();
        // Tested before a container is sized from the count: 1000 ints claimed with 50 bytes left
        // need 4000, so the read fails and 0 is returned.
        if (ok_ && n * minItemBytes > in_.size() - pos_) ok_ = false;
        return ok_ ? n : 0;
    }
    RoomValue Value() {
        switch (static_cast<Tag>(U8())) {
            case Tag::Null:
                return std::monostate{};
            case Tag::Bool: {
                std::uint8_t b = U8();
                // Just 0 and 1 are accepted, matching what Writer emits.
                if (b > 1) ok_ = false;
                return b == 1;
            }
            case Tag::Int:
                return I32();
            case Tag::Float:
                return F32();
            case Tag::String:
                return Str();
            case Tag::Strings: {
                // An empty string still takes its two length bytes, hence the minimum of 2.
                std::vector<std::string> v(Count(2));
                for (auto& s : v) s = Str();
                return v;
            }
            case Tag::Ints: {
                std::vector<std::int32_t> v(Count(4));
                for (auto& x : v) x = I32();
                return v;
            }
            case Tag::Floats: {
                std::vector<float> v(Count(4));
                for (auto& x : v) x = F32();
                return v;
            }
        }
        // Reached for a tag byte above Floats, which has no case in the switch.
        ok_ = false;
        return std::monostate{};
    }

private:
    bool Need(size_t n) {
        // pos_ never passes the size, so the subtraction cannot wrap, while adding a huge n to
        // pos_ could.
        if (!ok_ || n > in_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::string_view in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Accepts 1 to 12 and 32 to 45; the gap between the two directions is refused. A message added
// after Bye or Warning must move the bound here, or decoding rejects it.
bool KnownType(std::uint8_t t) {
    return (t >= static_cast<std::uint8_t>(RoomMsg::Hello) &&
            t <= static_cast<std::uint8_t>(RoomMsg::Bye)) ||
           (t >= static_cast<std::uint8_t>(RoomMsg::Welcome) &&
            t <= static_cast<std::uint8_t>(RoomMsg::Warning));
}

// Gives the first broken limit as text, or an empty string when the value passes. String sizes are
// bytes, not characters; null, bool and single numbers have nothing to check.
std::string CheckValue(const RoomValue& v) {
    if (auto s = std::get_if<std::string>(&v); s && s->size() > kMaxStringBytes)
        return "a string of " + std::to_string(s->size()) + " bytes (at most " +
               std::to_string(kMaxStringBytes) + ")";
    if (auto a = std::get_if<std::vector<std::string>>(&v)) {
        if (a->size() > kMaxArrayItems)
            return "an array of " + std::to_string(a->size()) + " items (at most " +
                   std::to_string(kMaxArrayItems) + ")";
        for (const auto& s : *a)
            if (s.size() > kMaxStringBytes)
                return "a string of " + std::to_string(s.size()) + " bytes (at most " +
                       std::to_string(kMaxStringBytes) + ")";
    }
    // Stays 0 for types other than the two number arrays, so they pass the test below.
    size_t n = 0;
    if (auto a = std::get_if<std::vector<std::int32_t>>(&v)) n = a->size();
    if (auto a = std::get_if<std::vector<float>>(&v)) n = a->size();
    if (n > kMaxArrayItems)
        return "an array of " + std::to_string(n) + " items (at most " +
               std::to_string(kMaxArrayItems) + ")";
    return {};
}

}  // namespace

std::string EncodeRoomMessage(const RoomMessage& m) {
    Writer w;
    // Unused fields are written too, so the smallest payload is 28 bytes: type 1, four ints 16,
    // flag 1, and five empty lengths or counts of 2.
    w.U8(static_cast<std::uint8_t>(m.type));
    w.I32(m.a);
    w.I32(m.b);
    w.I32(m.c);
    w.I32(m.d);
    w.U8(m.flag ? 1 : 0);
    w.Str(m.text);
    w.Count(m.args.size());
    for (const auto& v : m.args) w.Value(v);
    w.Count(m.props.size());
    // The map iterates in key order, so equal properties give equal bytes.
    for (const auto& [k, v] : m.props) {
        w.Str(k);
        w.Value(v);
    }
    w.Count(m.keys.size());
    for (const auto& k : m.keys) w.Str(k);
    w.Count(m.players.size());
    for (const auto& p : m.players) {
        w.I32(p.actor);
        w.Str(p.nickname);
    }
    return w.Take();
}

std::optional<RoomMessage> DecodeRoomMessage(std::string_view payload) {
    Reader r(payload);
    RoomMessage m;
    std::uint8_t t = r.U8();
    // The byte is validated before the cast, so m.type holds a declared message type.
    if (!r.ok() || !KnownType(t)) return std::nullopt;
    m.type = static_cast<RoomMsg>(t);
    m.a = r.I32();
    m.b = r.I32();
    m.c = r.I32();
    m.d = r.I32();
    std::uint8_t flag = r.U8();
    if (flag > 1) return std::nullopt;
    m.flag = flag == 1;
    m.text = r.Str();
    // The smallest value is a lone Null tag, one byte.
    m.args.resize(r.Count(1));
    for (auto& v : m.args) v = r.Value();
    // Two bytes of name length plus one tag byte make the minimum of 3.
    size_t props = r.Count(3);
    for (size_t i = 0; i < props && r.ok(); ++i) {
        std::string k = r.Str();
        RoomValue v = r.Value();
        // A repeated name rejects the whole message instead of silently keeping the first value.
        if (!m.props.emplace(std::move(k), std::move(v)).second) return std::nullopt;
    }
    m.keys.resize(r.Count(2));
    for (auto& k : m.keys) k = r.Str();
    // Four bytes of actor plus two of nickname length.
    m.players.resize(r.Count(6));
    for (auto& p : m.players) {
        p.actor = r.I32();
        p.nickname = r.Str();
    }
    // Catches a failure from any read above, and bytes left over after the last field.
    if (!r.ok() || !r.AtEnd()) return std::nullopt;
    return m;
}

std::string RoomFrameHeader(std::uint32_t n) {
    std::string h(4, '\0');
    // A length of 4096 (0x1000) becomes 00 10 00 00.
    for (int i = 0; i < 4; ++i) h[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return h;
}

std::uint32_t ReadRoomFrameHeader(const unsigned char* four) {
    // Each byte is widened first, because shifting a promoted int left by 24 could reach the sign
    // bit. The caller must supply four readable bytes.
    return static_cast<std::uint32_t>(four[0]) | (static_cast<std::uint32_t>(four[1]) << 8) |
           (static_cast<std::uint32_t>(four[2]) << 16) | (static_cast<std::uint32_t>(four[3]) << 24);
}

// Limits items one by one, not their sum: sixteen strings of 256 bytes pass, yet encode to 16 *
// 259 = 4144 bytes, more than kMaxMessageBytes.
std::string CheckRoomArgs(const RoomArgs& args) {
    if (args.size() > kMaxArrayItems)
        return std::to_string(args.size()) + " arguments (at most " +
               std::to_string(kMaxArrayItems) + ")";
    for (const auto& v : args)
        if (auto why = CheckValue(v); !why.empty()) return why;
    return {};
}

std::string CheckRoomProperties(const RoomProperties& props) {
    if (props.size() > kMaxArrayItems)
        return std::to_string(props.size()) + " properties (at most " +
               std::to_string(kMaxArrayItems) + ")";
    for (const auto& [k, v] : props) {
        // Names are measured in bytes, and an empty one is refused.
        if (k.empty() || k.size() > kMaxStringBytes) return "a property name of bad length";
        if (auto why = CheckValue(v); !why.empty()) return why;
    }
    return {};
}

}  // namespace platform
