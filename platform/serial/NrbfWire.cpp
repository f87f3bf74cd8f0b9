/*
 * Decides which primitive codes and text bytes are acceptable, and turns typed values into the
 * bytes of the stream. Utf8SequenceLength is the base of the text half: IsValidUtf8 walks a string
 * with it and stops at the first bad sequence, while ReplaceInvalidUtf8 takes the same walk but
 * swaps bad bytes for a replacement character. ByteWriter appends to its byte buffer, so the order
 * of calls is the order of the output. Its Primitive method runs decimal text through the same
 * UTF-8 check before writing it.
 */
#include "platform/serial/NrbfWire.h"

#include <bit>

namespace platform::nrbf {

// Takes the raw byte, so a code can be tested before it is treated as an NrbfPrimitive. 0, 4 and
// everything from 17 up are refused.
bool IsValuePrimitive(std::uint8_t code) {
    return code >= 1 && code <= 16 && code != 4;
}

// A result of 0 means "no fixed width", not "empty". Decimal and Char land there, since
// ByteWriter::Primitive writes both with a length that depends on the value.
std::size_t PrimitiveSize(NrbfPrimitive p) {
    switch (p) {
        case NrbfPrimitive::Boolean:
        case NrbfPrimitive::Byte:
        case NrbfPrimitive::SByte: return 1;
        case NrbfPrimitive::Int16:
        case NrbfPrimitive::UInt16: return 2;
        case NrbfPrimitive::Int32:
        case NrbfPrimitive::UInt32:
        case NrbfPrimitive::Single: return 4;
        case NrbfPrimitive::Int64:
        case NrbfPrimitive::UInt64:
        case NrbfPrimitive::Double:
        case NrbfPrimitive::TimeSpan:
        case NrbfPrimitive::DateTime: return 8;
        default: return 0;
    }
}

// Looks only at the first sequence. Empty text and a malformed start both give 0, so callers that
// loop must test for empty themselves.
std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    std::uint32_t code;
    std::uint32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which indexes up to length - 1. A sequence cut off by the end of
    // the text counts as malformed.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (at(i) & 0x3F);
    }
    // Well-shaped bytes can still encode a forbidden value: C0 80 decodes to 0, below the two-byte
    // minimum of 0x80, and ED A0 80 decodes to the surrogate 0xD800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        std::size_t n = Utf8SequenceLength(text);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

namespace {

// Length of the start of a sequence that could still have been well formed (at
// least 1), for a text whose first sequence is not.
std::size_t BrokenSequenceLength(std::string_view text) {
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second-byte ranges match the value checks in Utf8SequenceLength. For E0 80
        // 80 the second byte is below A0, so the length is 1 and each of the three bytes gets its
        // own replacement.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    // Starting at 1 guarantees progress in ReplaceInvalidUtf8. E2 82 41 gives 2, so one
    // replacement covers E2 82 and the letter 41 survives.
    std::size_t n = 1;
    for (; n < length && n < text.size(); ++n) {
        auto b = static_cast<unsigned char>(text[n]);
        if (b < (n == 1 ? low : 0x80) || b > (n == 1 ? high : 0xBF)) break;
    }
    return n;
}

}  // namespace

std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string out;
    // Only a starting size: a single bad byte becomes three, so the result can be longer than the
    // input.
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t n = Utf8SequenceLength(text);
        if (n == 0) {
            n = BrokenSequenceLength(text);
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    return out;
}

// The prefix counts bytes, not characters, in groups of seven bits, lowest first, with the high
// bit set while more follow. A length of 300 is written as AC 02, and an empty string as a single
// 00.
void ByteWriter::String(std::string_view s) {
    auto length = static_cast<std::uint32_t>(s.size());
    while (length >= 0x80) {
        U8(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    U8(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

// Every false return happens before anything is appended, so a refused value leaves the buffer as
// it was. The dereferences below rely on this type match.
bool ByteWriter::Primitive(NrbfPrimitive p, const NrbfValue& value) {
    if (value.Primitive() != p) return false;
    switch (p) {
        case NrbfPrimitive::Boolean: U8(*value.As<bool>() ? 1 : 0); return true;
        case NrbfPrimitive::Byte: U8(*value.As<std::uint8_t>()); return true;
        case NrbfPrimitive::SByte: U8(static_cast<std::uint8_t>(*value.As<std::int8_t>())); return true;
        case NrbfPrimitive::Int16:
            // Going through the unsigned type of the same width keeps -1 as FFFF instead of
            // sign-extending it.
            Fixed(static_cast<std::uint16_t>(*value.As<std::int16_t>()), 2);
            return true;
        case NrbfPrimitive::UInt16: Fixed(*value.As<std::uint16_t>(), 2); return true;
        case NrbfPrimitive::Int32: I32(*value.As<std::int32_t>()); return true;
        case NrbfPrimitive::UInt32: Fixed(*value.As<std::uint32_t>(), 4); return true;
        case NrbfPrimitive::Int64:
            Fixed(static_cast<std::uint64_t>(*value.As<std::int64_t>()), 8);
            return true;
        case NrbfPrimitive::UInt64: Fixed(*value.As<std::uint64_t>(), 8); return true;
        case NrbfPrimitive::Single: Fixed(std::bit_cast<std::uint32_t>(*value.As<float>()), 4); return true;
        case NrbfPrimitive::Double: Fixed(std::bit_cast<std::uint64_t>(*value.As<double>()), 8); return true;
        case NrbfPrimitive::TimeSpan:
            Fixed(static_cast<std::uint64_t>(value.As<NrbfTimeSpan>()->ticks), 8);
            return true;
        case NrbfPrimitive::DateTime: {
            const NrbfDateTime& d = *value.As<NrbfDateTime>();
            // The low 62 bits hold the ticks and the top two the kind. Masking stops the sign bits
            // of negative ticks from spilling into the kind; kind 1 with 0 ticks gives
            // 0x4000000000000000.
            std::uint64_t ticks = static_cast<std::uint64_t>(d.ticks) & 0x3FFFFFFFFFFFFFFFull;
            Fixed(ticks | (static_cast<std::uint64_t>(d.kind & 3) << 62), 8);
            return true;
        }
        case NrbfPrimitive::Decimal: {
            const std::string& text = value.As<NrbfDecimal>()->text;
            if (!IsValidUtf8(text)) return false;
            String(text);
            return true;
        }
        case NrbfPrimitive::Char: {
            // A lone surrogate has no UTF-8 form; .NET writes the replacement character.
            char16_t c = value.As<NrbfChar>()->value;
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            // No length prefix is written, because the lead byte already tells the size. Three
            // bytes are enough for any 16-bit unit: 0x20AC becomes E2 82 AC.
            if (c < 0x80) {
                U8(static_cast<std::uint8_t>(c));
            } else if (c < 0x800) {
                U8(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
                U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
            } else {
                U8(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
                U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
                U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace platform::nrbf
