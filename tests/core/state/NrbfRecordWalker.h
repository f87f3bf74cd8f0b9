/*
 * Decodes a byte stream into a graph of nodes that tests can query by member name. The constructor
 * does all the reading: it takes the header, then one record after another up to the end record,
 * and stores each object under its id. References stay as ids while reading and are resolved by
 * the accessors, so an object may be referred to before it has been read. Unexpected input throws,
 * so a Walker that exists has consumed its stream to the last byte.
 */
#pragma once
// A small MS-NRBF reader written from the published record layout, kept apart
// from the game's codec so that each can check the other. It knows the records
// an object graph of plain classes uses and fails the test on anything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace nrbfwalk {

struct Node;
using NodePtr = std::shared_ptr<Node>;

// A member or element: a primitive, a string, null, a reference by id, or an
// object written in place.
struct Value {
    // The alternatives keep numbers and ids apart: a number is an int64, a reference id an int.
    // Reading a reference with Int therefore throws from std::get instead of returning the id.
    std::variant<std::monostate, std::int64_t, bool, std::string, int, NodePtr> v;
    // Has to be set together with v, because Object and Text choose by kind. The default pair, an
    // empty variant and Null, stands for null.
    enum Kind { Null, Int, Bool, String, Ref, Inline } kind = Null;
};

struct MemberInfo {
    std::string name;
    int binaryType = -1;     // 0 Primitive, 1 String, 2 Object, 3 SystemClass, 4 Class, 6 StringArray, ...
    int primitive = -1;      // for Primitive
    std::string className;   // for SystemClass and Class
    int libraryId = -1;      // for Class
};

// For a class, values[i] belongs to members[i]. Arrays leave members empty, and a string record
// holds its text as its single value.
struct Node {
    int id = 0;
    int record = 0;  // the record type it came from
    std::string className;
    int libraryId = -1;  // of a class record
    std::vector<MemberInfo> members;
    std::vector<Value> values;  // member values, or array elements
};

class Walker {
public:
    // Only the reading functions use the bytes, and they run inside this constructor; the
    // accessors work on the nodes alone.
    explicit Walker(const std::vector<std::uint8_t>& bytes) : b_(bytes) { Walk(); }

    std::vector<int> recordTypes;  // every top-level record, in order
    std::map<int, std::string> libraries;
    std::map<int, NodePtr> objects;
    int rootId = 0, headerId = 0, major = 0, minor = 0;

    NodePtr Root() const { return objects.at(rootId); }
    // A member's value, following a reference to its object.
    const Value& Member(const Node& n, const std::string& name) const {
        for (size_t i = 0; i < n.members.size(); ++i)
            if (n.members[i].name == name) return n.values.at(i);
        throw std::runtime_error("no member " + name + " in " + n.className);
    }
    const MemberInfo& Info(const Node& n, const std::string& name) const {
        for (const MemberInfo& m : n.members)
            if (m.name == name) return m;
        throw std::runtime_error("no member " + name);
    }
    // Brings both forms of an object to its node. Null and primitives give nullptr, while a
    // reference to an id that was never read throws from at().
    NodePtr Object(const Value& v) const {
        if (v.kind == Value::Inline) return std::get<NodePtr>(v.v);
        if (v.kind == Value::Ref) return objects.at(std::get<int>(v.v));
        return nullptr;
    }
    // A string member normally arrives as a node of record 6 or as a reference to one, so the text
    // is taken from the node's first value.
    std::string Text(const Value& v) const {
        if (v.kind == Value::String) return std::get<std::string>(v.v);
        if (NodePtr n = Object(v); n && n->record == 6) return std::get<std::string>(n->values.at(0).v);
        throw std::runtime_error("not a string");
    }
    std::int64_t Int(const Value& v) const { return std::get<std::int64_t>(v.v); }
    bool Bool(const Value& v) const { return std::get<bool>(v.v); }
    // The string items of a List<string> object.
    std::vector<std::string> StringList(const Value& list) const {
        NodePtr l = Object(list);
        NodePtr items = Object(Member(*l, "_items"));
        std::vector<std::string> out;
        // The array behind a list can be longer than the list. With _size 3 and four slots the
        // last slot is never touched; Text would throw on its null.
        for (std::int64_t i = 0; i < Int(Member(*l, "_size")); ++i) out.push_back(Text(items->values.at(i)));
        return out;
    }

private:
    std::uint8_t U8() {
        if (p_ >= b_.size()) throw std::runtime_error("past the end");
        return b_[p_++];
    }
    std::int32_t I32() {
        std::uint32_t v = 0;
        // The low byte comes first: 2C 01 00 00 gives 44 + 256 = 300. Shifting as unsigned keeps
        // the top byte out of the sign bit until the final cast.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{U8()} << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    std::string Lps() {
        std::uint32_t len = 0;
        // Seven bits of length per byte, lowest first, with the high bit meaning that another byte
        // follows. AC 02 gives 44 + (2 << 7) = 300.
        for (int shift = 0;; shift += 7) {
            std::uint8_t c = U8();
            len |= std::uint32_t(c & 0x7f) << shift;
            if (!(c & 0x80)) break;
        }
        if (p_ + len > b_.size()) throw std::runtime_error("string past the end");
        std::string s(b_.begin() + static_cast<long>(p_), b_.begin() + static_cast<long>(p_ + len));
        p_ += len;
        return s;
    }
    // An unknown type has to throw, since its size is unknown and every later read would be out of
    // step.
    Value Primitive(int type) {
        Value v;
        switch (type) {
            case 1: v.v = U8() != 0; v.kind = Value::Bool; break;
            case 8: v.v = std::int64_t{I32()}; v.kind = Value::Int; break;
            default: throw std::runtime_error("primitive type " + std::to_string(type) + " not expected");
        }
        return v;
    }
    void ClassInfo(Node& n) {
        n.id = I32();
        n.className = Lps();
        int count = I32();
        for (int i = 0; i < count; ++i) {
            MemberInfo m;
            m.name = Lps();
            n.members.push_back(m);
        }
    }
    void MemberTypes(Node& n) {
        // Two passes, because the stream holds the type codes of all members first and the extra
        // data for them afterwards. Reading both in one loop would mix them up.
        for (MemberInfo& m : n.members) m.binaryType = U8();
        for (MemberInfo& m : n.members) {
            if (m.binaryType == 0 || m.binaryType == 7) m.primitive = U8();
            else if (m.binaryType == 3) m.className = Lps();
            else if (m.binaryType == 4) { m.className = Lps(); m.libraryId = I32(); }
        }
    }
    // Primitive members have no record byte in front of them. The others are complete records, so
    // this recurses through nested objects.
    void MemberValues(Node& n) {
        for (const MemberInfo& m : n.members)
            n.values.push_back(m.binaryType == 0 ? Primitive(m.primitive) : Record(false));
    }
    // Reads one record; objects are registered by id and returned in place.
    Value Record(bool topLevel) {
        int type = U8();
        if (topLevel) recordTypes.push_back(type);
        Value out;
        auto node = std::make_shared<Node>();
        node->record = type;
        switch (type) {
            case 12: {
                int id = I32();
                libraries[id] = Lps();
                // Keeps the caller's topLevel, so a library inside an object does not show up in
                // recordTypes.
                return Record(topLevel);  // a library comes before the record that uses it
            }
            case 5:
                ClassInfo(*node);
                MemberTypes(*node);
                node->libraryId = I32();
                // Registered before the values are read, since a nested object of the same class
                // may already name this id as its source of metadata.
                metadata_[node->id] = node;
                MemberValues(*node);
                break;
            case 4:
                ClassInfo(*node);
                MemberTypes(*node);
                metadata_[node->id] = node;
                MemberValues(*node);
                break;
            // A further object of a known class: its own id, then the id of the object whose class
            // layout it shares. Only the values follow in the stream.
            case 1: {
                node->id = I32();
                NodePtr meta = metadata_.at(I32());
                node->className = meta->className;
                node->libraryId = meta->libraryId;
                node->members = meta->members;
                MemberValues(*node);
                break;
            }
            case 6: {
                node->id = I32();
                Value s;
                s.v = Lps();
                s.kind = Value::String;
                node->values.push_back(s);
                break;
            }
            case 17:
            case 16: {
                node->id = I32();
                int length = I32();
                while (static_cast<int>(node->values.size()) < length) Elements(*node);
                break;
            }
            case 7: {
                node->id = I32();
                if (U8() != 0) throw std::runtime_error("only single-dimension arrays expected");
                if (I32() != 1) throw std::runtime_error("rank 1 expected");
                int length = I32();
                int elementType = U8();
                // The library id is read just to move past it.
                if (elementType == 4) { node->className = Lps(); I32(); }
                else if (elementType == 3) node->className = Lps();
                else if (elementType != 2) throw std::runtime_error("element type " + std::to_string(elementType));
                while (static_cast<int>(node->values.size()) < length) Elements(*node);
                break;
            }
            // References and nulls return early, because they have no id of their own to register.
            case 9: out.v = I32(); out.kind = Value::Ref; return out;
            case 10: return out;
            default: throw std::runtime_error("record " + std::to_string(type) + " not expected");
        }
        objects[node->id] = node;
        out.v = node;
        out.kind = Value::Inline;
        return out;
    }
    void Elements(Node& array) {
        // Null runs stand for several elements.
        std::uint8_t next = b_.at(p_);
        if (next == 13 || next == 14) {
            ++p_;
            int count = next == 13 ? U8() : I32();
            for (int i = 0; i < count; ++i) array.values.push_back(Value{});
            return;
        }
        array.values.push_back(Record(false));
    }
    void Walk() {
        recordTypes.push_back(U8());
        if (recordTypes.back() != 0) throw std::runtime_error("no header");
        rootId = I32();
        headerId = I32();
        major = I32();
        minor = I32();
        while (true) {
            // Peeks as well, so that the end record is noted without going through Record, which
            // rejects it. A stream that stops without one throws from at().
            if (b_.at(p_) == 11) {
                recordTypes.push_back(U8());
                break;
            }
            Record(true);
        }
        if (p_ != b_.size()) throw std::runtime_error("bytes after the end record");
    }

    const std::vector<std::uint8_t>& b_;
    size_t p_ = 0;
    std::map<int, NodePtr> metadata_;
};

}  // namespace nrbfwalk
