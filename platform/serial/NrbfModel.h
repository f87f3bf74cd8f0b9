#pragma once
// In-memory form of an MS-NRBF object graph (what a .NET BinaryFormatter writes):
// values, class instances with their member types, arrays, and List<T> helpers.
// Objects, arrays and strings are shared pointers, so a value referenced from two
// places stays one value, as it is in the stream.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// Codes of the stream's primitive types.
enum class NrbfPrimitive : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// How a member (or an array element) is typed in the stream.
enum class NrbfBinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfArrayShape : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// The .NET runtime's own library, home of the system classes.
inline constexpr std::string_view kNrbfSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

struct NrbfNull {
    bool operator==(const NrbfNull&) const = default;
};
// A .NET char: one UTF-16 unit.
struct NrbfChar {
    char16_t value = 0;
    bool operator==(const NrbfChar&) const = default;
};
// Decimals travel as their invariant text ("12.50").
struct NrbfDecimal {
    std::string text;
    bool operator==(const NrbfDecimal&) const = default;
};
// kind: 0 unspecified, 1 UTC, 2 local (the two top bits of the stored value).
struct NrbfDateTime {
    std::int64_t ticks = 0;
    std::uint8_t kind = 0;
    bool operator==(const NrbfDateTime&) const = default;
};
struct NrbfTimeSpan {
    std::int64_t ticks = 0;
    bool operator==(const NrbfTimeSpan&) const = default;
};

class NrbfObject;
struct NrbfArray;
using NrbfObjectPtr = std::shared_ptr<NrbfObject>;
using NrbfArrayPtr = std::shared_ptr<NrbfArray>;
using NrbfString = std::shared_ptr<const std::string>;

class NrbfValue {
public:
    using Storage = std::variant<NrbfNull, bool, std::uint8_t, std::int8_t, NrbfChar, std::int16_t,
                                 std::int32_t, std::int64_t, std::uint16_t, std::uint32_t,
                                 std::uint64_t, float, double, NrbfDecimal, NrbfDateTime,
                                 NrbfTimeSpan, NrbfString, NrbfObjectPtr, NrbfArrayPtr>;

    NrbfValue() = default;
    NrbfValue(std::nullptr_t) {}
    NrbfValue(bool v) : data(v) {}
    NrbfValue(std::uint8_t v) : data(v) {}
    NrbfValue(std::int8_t v) : data(v) {}
    NrbfValue(NrbfChar v) : data(v) {}
    NrbfValue(std::int16_t v) : data(v) {}
    NrbfValue(std::int32_t v) : data(v) {}
    NrbfValue(std::int64_t v) : data(v) {}
    NrbfValue(std::uint16_t v) : data(v) {}
    NrbfValue(std::uint32_t v) : data(v) {}
    NrbfValue(std::uint64_t v) : data(v) {}
    NrbfValue(float v) : data(v) {}
    NrbfValue(double v) : data(v) {}
    NrbfValue(NrbfDecimal v) : data(std::move(v)) {}
    NrbfValue(NrbfDateTime v) : data(v) {}
    NrbfValue(NrbfTimeSpan v) : data(v) {}
    NrbfValue(const char* v) : data(NrbfString(std::make_shared<const std::string>(v))) {}
    NrbfValue(std::string v) : data(NrbfString(std::make_shared<const std::string>(std::move(v)))) {}
    // Empty pointers become null.
    NrbfValue(NrbfString v);
    NrbfValue(NrbfObjectPtr v);
    NrbfValue(NrbfArrayPtr v);

    bool IsNull() const { return std::holds_alternative<NrbfNull>(data); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
    // The primitive code of a primitive value; String for strings, Null for null,
    // None for objects and arrays.
    NrbfPrimitive Primitive() const;
    const std::string* AsString() const;
    NrbfObjectPtr AsObject() const;
    NrbfArrayPtr AsArray() const;

    Storage data;
};

struct NrbfMemberType {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitive primitive = NrbfPrimitive::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    std::string libraryName;                        // Class

    static NrbfMemberType Primitive(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, {}}; }
    static NrbfMemberType String() { return {NrbfBinaryType::String, NrbfPrimitive::None, {}, {}}; }
    static NrbfMemberType Object() { return {NrbfBinaryType::Object, NrbfPrimitive::None, {}, {}}; }
    static NrbfMemberType SystemClass(std::string name) {
        return {NrbfBinaryType::SystemClass, NrbfPrimitive::None, std::move(name), {}};
    }
    static NrbfMemberType Class(std::string name, std::string library) {
        return {NrbfBinaryType::Class, NrbfPrimitive::None, std::move(name), std::move(library)};
    }
    static NrbfMemberType ObjectArray() { return {NrbfBinaryType::ObjectArray, NrbfPrimitive::None, {}, {}}; }
    static NrbfMemberType StringArray() { return {NrbfBinaryType::StringArray, NrbfPrimitive::None, {}, {}}; }
    static NrbfMemberType PrimitiveArray(NrbfPrimitive p) {
        return {NrbfBinaryType::PrimitiveArray, p, {}, {}};
    }
    bool operator==(const NrbfMemberType&) const = default;
};

// The .NET name of a primitive ("System.Int32"); empty for None and Null.
std::string_view NrbfPrimitiveTypeName(NrbfPrimitive p);
// The .NET type name a member type stands for ("System.String[]", a class name).
std::string NrbfTypeName(const NrbfMemberType& type);
// The member type a value is written with when none is given: primitives as
// themselves, objects as their class, arrays by element type; null as Object.
NrbfMemberType NrbfTypeOf(const NrbfValue& value);

struct NrbfMember {
    std::string name;
    NrbfMemberType type;
    NrbfValue value;
};

struct NrbfArray {
    // Element type: Primitive(p), String and Object give the compact single-dimension
    // records; any other type (a class, nested arrays) gives the general array record.
    NrbfMemberType elementType = NrbfMemberType::Object();
    NrbfArrayShape shape = NrbfArrayShape::Single;
    // Length per dimension, for the rectangular shapes only (the others have one,
    // the element count); lower bound per dimension, for the offset shapes only.
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> lowerBounds;
    std::vector<NrbfValue> elements;  // row-major
};

class NrbfObject {
public:
    NrbfObject() = default;
    NrbfObject(std::string className, std::string libraryName)
        : className(std::move(className)), libraryName(std::move(libraryName)) {}

    std::string className;
    std::string libraryName;  // empty for system classes
    // A struct or an enum: written in place inside its holder, not by reference.
    bool valueType = false;
    std::vector<NrbfMember> members;

    // Building. Add infers the member type from the value (see NrbfTypeOf); a null
    // needs the explicit type, e.g. a null string member is typed String.
    NrbfObject& Add(std::string name, NrbfValue value);
    NrbfObject& Add(std::string name, NrbfMemberType type, NrbfValue value);
    // A string member; nullopt writes a null.
    NrbfObject& AddString(std::string name, std::optional<std::string> value);

    const NrbfMember* Find(std::string_view name) const;
    NrbfMember* Find(std::string_view name);
    // The value of a member; null when missing.
    const NrbfValue& Get(std::string_view name) const;

    // Reading with a fallback when the member is missing, null or of another type.
    // Lossless widenings are accepted (an Int16 reads as an int, a float as a double).
    std::int32_t GetInt(std::string_view name, std::int32_t fallback = 0) const;
    std::int64_t GetLong(std::string_view name, std::int64_t fallback = 0) const;
    float GetFloat(std::string_view name, float fallback = 0) const;
    double GetDouble(std::string_view name, double fallback = 0) const;
    bool GetBool(std::string_view name, bool fallback = false) const;
    std::string GetString(std::string_view name, std::string_view fallback = {}) const;
    std::optional<NrbfDateTime> GetDateTime(std::string_view name) const;
    // An enum member (its "value__") or a plain integer.
    std::int32_t GetEnum(std::string_view name, std::int32_t fallback = 0) const;
    // Empty pointer when missing, null or not an object.
    NrbfObjectPtr GetObject(std::string_view name) const;
    // The items of a List<T> (its first _size elements) or of an array member; empty
    // when missing or of another kind.
    std::vector<NrbfValue> GetItems(std::string_view name) const;
    // GetItems keeping objects (null items as empty pointers) or strings (null items
    // as ""); items of another kind are dropped.
    std::vector<NrbfObjectPtr> GetObjectList(std::string_view name) const;
    std::vector<std::string> GetStringList(std::string_view name) const;
};

// The items of a List<T> object or of an array value; empty for anything else.
std::vector<NrbfValue> NrbfItems(const NrbfValue& listOrArray);

// Arrays.
NrbfArrayPtr NrbfMakeArray(NrbfMemberType elementType, std::vector<NrbfValue> elements);
NrbfArrayPtr NrbfMakeStringArray(const std::vector<std::string>& items);

// List<T> of the .NET runtime: the system class
// "System.Collections.Generic.List`1[[T, library]]" with _items, _size, _version.
// The element type says T: Primitive(p), String, Object or Class(name, library).
NrbfObjectPtr NrbfMakeList(const NrbfMemberType& elementType, std::vector<NrbfValue> items);
NrbfObjectPtr NrbfMakeStringList(const std::vector<std::string>& items);
NrbfObjectPtr NrbfMakeObjectList(const std::string& className, const std::string& libraryName,
                                 const std::vector<NrbfObjectPtr>& items);
// The class name of List<T>.
std::string NrbfListClassName(const NrbfMemberType& elementType);
bool NrbfIsList(const NrbfObject& object);

// An enum value: a value type of the enum's class with one Int32 member "value__".
NrbfObjectPtr NrbfMakeEnum(std::string className, std::string libraryName, std::int32_t value);

}  // namespace platform
