#pragma once
// Byte-level pieces shared by the NRBF reader and writer: record codes, UTF-8
// checks and the little-endian encoding of primitives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/NrbfModel.h"

namespace platform::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// Value types (structs, enums) nest inside their holders, so both sides recurse
// through them; real ones are never this deep.
inline constexpr int kMaxInlineDepth = 64;

// Primitive codes that carry a value in the stream (not None, Null or String).
bool IsValuePrimitive(std::uint8_t code);
// Fixed size in bytes of a primitive value; 0 for the variable ones (Char, Decimal).
std::size_t PrimitiveSize(NrbfPrimitive p);

// Length in bytes of the well-formed UTF-8 sequence at the start of text (1 to 4),
// or 0 when it is not one (overlong forms, surrogates, beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text);
bool IsValidUtf8(std::string_view text);
// The text with each ill-formed part replaced by U+FFFD, as the JSON writer does: a
// broken sequence counts as one, and the byte that broke it starts anew.
std::string ReplaceInvalidUtf8(std::string_view text);

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void Record(RecordType t) { U8(static_cast<std::uint8_t>(t)); }
    void I32(std::int32_t v) { Fixed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)), 4); }
    void Fixed(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // 7-bit encoded length, then the UTF-8 bytes.
    void String(std::string_view s);
    // A value of the given primitive type; false when the value is of another type.
    bool Primitive(NrbfPrimitive p, const NrbfValue& value);
};

}  // namespace platform::nrbf
