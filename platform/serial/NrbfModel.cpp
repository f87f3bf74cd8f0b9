/*
 * Builds, types and queries an in-memory object graph: variant values, objects with ordered named
 * members, arrays, and the list and enum shapes made out of them. A member added without a type
 * gets one derived from its value, and an array's type is derived in turn from its element type
 * and shape. The typed getters go through one lookup by name that yields a shared null for a
 * missing member, so missing and mistyped members end in the same fallback. The list builders
 * write a backing array with a count, and the item readers take that layout apart again.
 */
#include "platform/serial/NrbfModel.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Get returns a reference to this for a missing member, so it has to outlive the call.
const NrbfValue kNullValue;

// Joins several lambdas into one callable, so that std::visit can choose by the alternative held;
// without the using line the call operators of the different bases would be ambiguous.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// An integer value that fits the target type without loss.
template <class T>
std::optional<T> IntegerOf(const NrbfValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<T> {
            using V = std::decay_t<decltype(v)>;
            // bool counts as integral in C++, so it is kept out by name; a char is a struct here
            // and drops out by itself. The test is made at compile time because std::in_range does
            // not accept bool or floating types.
            if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
                // in_range compares by value across signedness: a UInt32 of 4294967295 asked for
                // as int32 gives nothing, where a plain cast would give -1.
                if (std::in_range<T>(v)) return static_cast<T>(v);
            }
            return std::nullopt;
        },
        value.data);
}

}  // namespace

// An empty pointer leaves data at its first alternative, NrbfNull, so IsNull is the one test
// needed for a value built from a pointer.
NrbfValue::NrbfValue(NrbfString v) {
    if (v) data = std::move(v);
}
NrbfValue::NrbfValue(NrbfObjectPtr v) {
    if (v) data = std::move(v);
}
NrbfValue::NrbfValue(NrbfArrayPtr v) {
    if (v) data = std::move(v);
}

// Each arithmetic alternative has a lambda of its exact type, so no promotion takes place: a
// uint8_t gives Byte, not Int32. Objects and arrays share None, which is why NrbfTypeOf tests for
// them first.
NrbfPrimitive NrbfValue::Primitive() const {
    return std::visit(
        Overloaded{
            [](const NrbfNull&) { return NrbfPrimitive::Null; },
            [](bool) { return NrbfPrimitive::Boolean; },
            [](std::uint8_t) { return NrbfPrimitive::Byte; },
            [](std::int8_t) { return NrbfPrimitive::SByte; },
            [](NrbfChar) { return NrbfPrimitive::Char; },
            [](std::int16_t) { return NrbfPrimitive::Int16; },
            [](std::int32_t) { return NrbfPrimitive::Int32; },
            [](std::int64_t) { return NrbfPrimitive::Int64; },
            [](std::uint16_t) { return NrbfPrimitive::UInt16; },
            [](std::uint32_t) { return NrbfPrimitive::UInt32; },
            [](std::uint64_t) { return NrbfPrimitive::UInt64; },
            [](float) { return NrbfPrimitive::Single; },
            [](double) { return NrbfPrimitive::Double; },
            [](const NrbfDecimal&) { return NrbfPrimitive::Decimal; },
            [](NrbfDateTime) { return NrbfPrimitive::DateTime; },
            [](NrbfTimeSpan) { return NrbfPrimitive::TimeSpan; },
            [](const NrbfString&) { return NrbfPrimitive::String; },
            [](const NrbfObjectPtr&) { return NrbfPrimitive::None; },
            [](const NrbfArrayPtr&) { return NrbfPrimitive::None; },
        },
        data);
}

const std::string* NrbfValue::AsString() const {
    const NrbfString* s = As<NrbfString>();
    return s ? s->get() : nullptr;
}

// Hands out shared ownership, so a change made through the result shows in the other values that
// hold the same object, even though this value is const.
NrbfObjectPtr NrbfValue::AsObject() const {
    const NrbfObjectPtr* o = As<NrbfObjectPtr>();
    return o ? *o : nullptr;
}

NrbfArrayPtr NrbfValue::AsArray() const {
    const NrbfArrayPtr* a = As<NrbfArrayPtr>();
    return a ? *a : nullptr;
}

std::string_view NrbfPrimitiveTypeName(NrbfPrimitive p) {
    switch (p) {
        case NrbfPrimitive::Boolean: return "System.Boolean";
        case NrbfPrimitive::Byte: return "System.Byte";
        case NrbfPrimitive::Char: return "System.Char";
        case NrbfPrimitive::Decimal: return "System.Decimal";
        case NrbfPrimitive::Double: return "System.Double";
        case NrbfPrimitive::Int16: return "System.Int16";
        case NrbfPrimitive::Int32: return "System.Int32";
        case NrbfPrimitive::Int64: return "System.Int64";
        case NrbfPrimitive::SByte: return "System.SByte";
        case NrbfPrimitive::Single: return "System.Single";
        case NrbfPrimitive::TimeSpan: return "System.TimeSpan";
        case NrbfPrimitive::DateTime: return "System.DateTime";
        case NrbfPrimitive::UInt16: return "System.UInt16";
        case NrbfPrimitive::UInt32: return "System.UInt32";
        case NrbfPrimitive::UInt64: return "System.UInt64";
        case NrbfPrimitive::String: return "System.String";
        case NrbfPrimitive::None:
        case NrbfPrimitive::Null: break;
    }
    return {};
}

std::string NrbfTypeName(const NrbfMemberType& type) {
    switch (type.binaryType) {
        case NrbfBinaryType::Primitive: return std::string(NrbfPrimitiveTypeName(type.primitive));
        case NrbfBinaryType::String: return "System.String";
        case NrbfBinaryType::Object: return "System.Object";
        case NrbfBinaryType::SystemClass:
        case NrbfBinaryType::Class: return type.className;
        case NrbfBinaryType::ObjectArray: return "System.Object[]";
        case NrbfBinaryType::StringArray: return "System.String[]";
        case NrbfBinaryType::PrimitiveArray:
            return std::string(NrbfPrimitiveTypeName(type.primitive)) + "[]";
    }
    return "System.Object";
}

NrbfMemberType NrbfTypeOf(const NrbfValue& value) {
    // Strings come first because they have a primitive code too, and would otherwise end up as
    // Primitive(String) at the bottom instead of the String member type.
    if (value.AsString()) return NrbfMemberType::String();
    if (NrbfObjectPtr object = value.AsObject()) {
        if (object->libraryName.empty()) return NrbfMemberType::SystemClass(object->className);
        return NrbfMemberType::Class(object->className, object->libraryName);
    }
    if (NrbfArrayPtr array = value.AsArray()) {
        const NrbfMemberType& element = array->elementType;
        // One-dimensional arrays of simple elements have member types of their own: Int32 elements
        // give PrimitiveArray(Int32). Elements that are system classes or arrays leave the switch
        // and get a built name, such as "System.String[][]" for StringArray elements.
        if (array->shape == NrbfArrayShape::Single) {
            switch (element.binaryType) {
                case NrbfBinaryType::Primitive: return NrbfMemberType::PrimitiveArray(element.primitive);
                case NrbfBinaryType::String: return NrbfMemberType::StringArray();
                case NrbfBinaryType::Object: return NrbfMemberType::ObjectArray();
                case NrbfBinaryType::Class:
                    return NrbfMemberType::Class(element.className + "[]", element.libraryName);
                default: break;
            }
        }
        std::string name = NrbfTypeName(element);
        if (array->shape == NrbfArrayShape::Single || array->shape == NrbfArrayShape::Jagged) {
            name += "[]";
        } else {
            // One comma fewer than there are dimensions: three lengths give "[,,]". With no
            // lengths, max keeps the unsigned subtraction at 0 instead of wrapping to a huge comma
            // count.
            name += "[" + std::string(std::max<std::size_t>(array->lengths.size(), 1) - 1, ',') + "]";
        }
        if (element.binaryType == NrbfBinaryType::Class) {
            return NrbfMemberType::Class(std::move(name), element.libraryName);
        }
        return NrbfMemberType::SystemClass(std::move(name));
    }
    NrbfPrimitive p = value.Primitive();
    if (p == NrbfPrimitive::Null) return NrbfMemberType::Object();
    return NrbfMemberType::Primitive(p);
}

NrbfObject& NrbfObject::Add(std::string name, NrbfValue value) {
    // The type is taken in a statement of its own: inside one call the order of arguments is
    // unspecified, and the value might be moved away before it was looked at.
    NrbfMemberType type = NrbfTypeOf(value);
    return Add(std::move(name), std::move(type), std::move(value));
}

NrbfObject& NrbfObject::Add(std::string name, NrbfMemberType type, NrbfValue value) {
    // Names are not compared with those present; of two members with the same name, Find gives the
    // first. Growing the vector can move the members, so do not hold pointers or references from
    // Find and Get across an Add.
    members.push_back({std::move(name), std::move(type), std::move(value)});
    return *this;
}

NrbfObject& NrbfObject::AddString(std::string name, std::optional<std::string> value) {
    // The String type is given outright, since inference from a null value would yield Object.
    NrbfValue v = value ? NrbfValue(std::move(*value)) : NrbfValue();
    return Add(std::move(name), NrbfMemberType::String(), std::move(v));
}

const NrbfMember* NrbfObject::Find(std::string_view name) const {
    for (const NrbfMember& m : members) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

NrbfMember* NrbfObject::Find(std::string_view name) {
    for (NrbfMember& m : members) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

const NrbfValue& NrbfObject::Get(std::string_view name) const {
    const NrbfMember* m = Find(name);
    return m ? m->value : kNullValue;
}

std::int32_t NrbfObject::GetInt(std::string_view name, std::int32_t fallback) const {
    const NrbfValue& v = Get(name);
    // Wider integers are refused by type, not by value: an Int64 holding 5 gives the fallback,
    // while a UInt16 of 65535 reads as 65535. The integer types that pass here fit an int32.
    if (v.As<std::int64_t>() || v.As<std::uint32_t>() || v.As<std::uint64_t>()) return fallback;
    return IntegerOf<std::int32_t>(v).value_or(fallback);
}

std::int64_t NrbfObject::GetLong(std::string_view name, std::int64_t fallback) const {
    const NrbfValue& v = Get(name);
    if (v.As<std::uint64_t>()) return fallback;
    return IntegerOf<std::int64_t>(v).value_or(fallback);
}

float NrbfObject::GetFloat(std::string_view name, float fallback) const {
    const float* f = Get(name).As<float>();
    return f ? *f : fallback;
}

double NrbfObject::GetDouble(std::string_view name, double fallback) const {
    const NrbfValue& v = Get(name);
    if (const double* d = v.As<double>()) return *d;
    if (const float* f = v.As<float>()) return *f;
    return fallback;
}

bool NrbfObject::GetBool(std::string_view name, bool fallback) const {
    const bool* b = Get(name).As<bool>();
    return b ? *b : fallback;
}

std::string NrbfObject::GetString(std::string_view name, std::string_view fallback) const {
    const std::string* s = Get(name).AsString();
    return s ? *s : std::string(fallback);
}

std::optional<NrbfDateTime> NrbfObject::GetDateTime(std::string_view name) const {
    const NrbfDateTime* d = Get(name).As<NrbfDateTime>();
    if (!d) return std::nullopt;
    return *d;
}

std::int32_t NrbfObject::GetEnum(std::string_view name, std::int32_t fallback) const {
    if (NrbfObjectPtr e = GetObject(name)) return e->GetInt("value__", fallback);
    return GetInt(name, fallback);
}

NrbfObjectPtr NrbfObject::GetObject(std::string_view name) const { return Get(name).AsObject(); }

std::vector<NrbfValue> NrbfObject::GetItems(std::string_view name) const { return NrbfItems(Get(name)); }

std::vector<NrbfObjectPtr> NrbfObject::GetObjectList(std::string_view name) const {
    std::vector<NrbfObjectPtr> out;
    for (const NrbfValue& v : GetItems(name)) {
        // AsObject on a null gives an empty pointer, so null items keep their place, while dropped
        // items of other kinds shift the ones after them.
        if (v.IsNull() || v.AsObject()) out.push_back(v.AsObject());
    }
    return out;
}

std::vector<std::string> NrbfObject::GetStringList(std::string_view name) const {
    std::vector<std::string> out;
    for (const NrbfValue& v : GetItems(name)) {
        if (const std::string* s = v.AsString()) {
            out.push_back(*s);
        } else if (v.IsNull()) {
            out.emplace_back();
        }
    }
    return out;
}

std::vector<NrbfValue> NrbfItems(const NrbfValue& listOrArray) {
    if (NrbfArrayPtr array = listOrArray.AsArray()) return array->elements;
    NrbfObjectPtr list = listOrArray.AsObject();
    if (!list || !NrbfIsList(*list)) return {};
    NrbfArrayPtr items = list->Get("_items").AsArray();
    if (!items) return {};
    // A damaged count reads as far as the items go.
    std::int32_t size = list->GetInt("_size", 0);
    // Negative counts are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // number and so take in the whole array. With 3 items, a _size of 5 gives 3 and one of 2 gives
    // 2; slots past _size are spare room, not items.
    std::size_t count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), 0,
                                                items->elements.size());
    return {items->elements.begin(), items->elements.begin() + static_cast<std::ptrdiff_t>(count)};
}

NrbfArrayPtr NrbfMakeArray(NrbfMemberType elementType, std::vector<NrbfValue> elements) {
    auto array = std::make_shared<NrbfArray>();
    array->elementType = std::move(elementType);
    array->elements = std::move(elements);
    return array;
}

NrbfArrayPtr NrbfMakeStringArray(const std::vector<std::string>& items) {
    return NrbfMakeArray(NrbfMemberType::String(), {items.begin(), items.end()});
}

std::string NrbfListClassName(const NrbfMemberType& elementType) {
    // T's library goes inside the brackets, while the list itself stays a system class;
    // NrbfMakeList therefore passes an empty library, and NrbfIsList requires it to be empty.
    std::string library = elementType.binaryType == NrbfBinaryType::Class
                              ? elementType.libraryName
                              : std::string(kNrbfSystemLibrary);
    return "System.Collections.Generic.List`1[[" + NrbfTypeName(elementType) + ", " + library + "]]";
}

bool NrbfIsList(const NrbfObject& object) {
    return object.libraryName.empty() &&
           object.className.starts_with("System.Collections.Generic.List`1[[");
}

NrbfObjectPtr NrbfMakeList(const NrbfMemberType& elementType, std::vector<NrbfValue> items) {
    // Counted before the items are moved away. The backing array is exactly as long as the list,
    // so _size equals its length and NrbfItems gives the whole of it back.
    auto size = static_cast<std::int32_t>(items.size());
    auto list = std::make_shared<NrbfObject>(NrbfListClassName(elementType), "");
    list->Add("_items", NrbfMakeArray(elementType, std::move(items)));
    list->Add("_size", size);
    list->Add("_version", size);
    return list;
}

NrbfObjectPtr NrbfMakeStringList(const std::vector<std::string>& items) {
    return NrbfMakeList(NrbfMemberType::String(), {items.begin(), items.end()});
}

NrbfObjectPtr NrbfMakeObjectList(const std::string& className, const std::string& libraryName,
                                 const std::vector<NrbfObjectPtr>& items) {
    NrbfMemberType type = libraryName.empty() ? NrbfMemberType::SystemClass(className)
                                              : NrbfMemberType::Class(className, libraryName);
    return NrbfMakeList(type, {items.begin(), items.end()});
}

NrbfObjectPtr NrbfMakeEnum(std::string className, std::string libraryName, std::int32_t value) {
    auto e = std::make_shared<NrbfObject>(std::move(className), std::move(libraryName));
    e->valueType = true;
    e->Add("value__", value);
    return e;
}

}  // namespace platform
