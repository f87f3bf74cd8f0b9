/*
 * Turns a graph of values into one NRBF byte stream or an error text. Run writes the header and
 * the root, then drains a queue: objects and arrays met as members or elements are written as
 * references and queued, while strings and value types go out in place. The id table, the library
 * table and the class layouts are shared by the whole run, so a repeated item costs a reference
 * instead of a copy. Library records must precede the record that names them, so types are
 * prepared before a record is opened. A failure throws WriteError, which Run catches.
 */
#include "platform/serial/NrbfWriter.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/serial/NrbfWire.h"

namespace platform {

namespace {

using nrbf::RecordType;

// Thrown at any depth of the writing code and caught in Run, which turns its text into the
// result's error. Other exceptions, such as a failed allocation, pass through to the caller.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string MemberContext(const NrbfObject& object, const NrbfMember& member) {
    return object.className + "." + member.name;
}

// Holds the state of a single stream. Ids, layouts and output are never reset, so each graph needs
// a new instance.
class GraphWriter {
public:
    NrbfWriteResult Run(const NrbfValue& root) {
        NrbfWriteResult result;
        try {
            // Null, primitive and other values without identity give a null key, so they are
            // refused as a root before a byte is written.
            const void* key = Identity(root);
            if (!key) throw WriteError("the root must be an object, an array or a string");
            std::int32_t rootId = NewId();
            // Registered before the root is written: a member that points back at the root then
            // finds id 1 and becomes a reference, which is what ends cycles.
            ids_[key] = rootId;
            out_.Record(RecordType::SerializedStreamHeader);
            out_.I32(rootId);
            out_.I32(-1);  // no header record follows
            out_.I32(1);
            out_.I32(0);
            WriteTopLevel(root, rootId);
            while (!pending_.empty()) {
                // Moved out into a local because pop_front destroys the entry, and WriteTopLevel
                // may append further entries while it uses the value. The queue runs dry because
                // an id is queued once, when its object is first met.
                auto [value, id] = std::move(pending_.front());
                pending_.pop_front();
                WriteTopLevel(value, id);
            }
            out_.Record(RecordType::MessageEnd);
            // Handed over only after the end record, so a failed run returns an error with empty
            // bytes and never a partial stream.
            result.bytes = std::move(out_.bytes);
        } catch (const WriteError& e) {
            result.error = e.what();
        }
        return result;
    }

private:
    // The layout under which a class was first written. id is that of the object which carried it,
    // and later ClassWithId records point to it instead of repeating names and types.
    struct ClassMeta {
        std::int32_t id;
        std::vector<std::string> names;
        std::vector<NrbfMemberType> types;
    };

    // The address of the shared string, object or array, used as key in ids_. Two strings with
    // equal text at different addresses are therefore two objects with two ids. Null means the
    // value has no identity, which WriteRecordValue takes as a primitive.
    static const void* Identity(const NrbfValue& v) {
        if (const NrbfString* s = v.As<NrbfString>()) return s->get();
        if (const NrbfObjectPtr* o = v.As<NrbfObjectPtr>()) return o->get();
        if (const NrbfArrayPtr* a = v.As<NrbfArrayPtr>()) return a->get();
        return nullptr;
    }

    // Objects, strings, value types and libraries draw from this one counter, so no two of them
    // share a number.
    std::int32_t NewId() {
        if (nextId_ == std::numeric_limits<std::int32_t>::max()) throw WriteError("too many objects");
        return nextId_++;
    }

    // Names come from code and must be right.
    void Text(std::string_view s, const std::string& context) {
        if (!nrbf::IsValidUtf8(s)) throw WriteError(context + ": text is not UTF-8");
        out_.String(s);
    }
    // String values may come from anywhere (a name from the back end, say): one bad
    // byte must not cost the whole graph, so it is written as U+FFFD.
    void Value(std::string_view s) {
        if (nrbf::IsValidUtf8(s)) {
            out_.String(s);
        } else {
            out_.String(nrbf::ReplaceInvalidUtf8(s));
        }
    }

    // Writes the library record the first time a library is named.
    std::int32_t LibraryId(const std::string& name, const std::string& context) {
        if (name.empty()) throw WriteError(context + ": class type without a library");
        auto found = libraries_.find(name);
        if (found != libraries_.end()) return found->second;
        std::int32_t id = NewId();
        // Once stored, later calls return the id without writing. WriteTypeInfo depends on that
        // when it asks for an id in the middle of a record.
        libraries_[name] = id;
        out_.Record(RecordType::BinaryLibrary);
        out_.I32(id);
        Text(name, context);
        return id;
    }

    // Runs before the record is opened. Without a value-carrying primitive code the elements or
    // members could not be encoded, and a class type without a name could not be described.
    void CheckType(const NrbfMemberType& type, const std::string& context) {
        bool primitive = type.binaryType == NrbfBinaryType::Primitive ||
                         type.binaryType == NrbfBinaryType::PrimitiveArray;
        if (primitive && !nrbf::IsValuePrimitive(static_cast<std::uint8_t>(type.primitive))) {
            throw WriteError(context + ": no primitive type given");
        }
        if ((type.binaryType == NrbfBinaryType::SystemClass || type.binaryType == NrbfBinaryType::Class) &&
            type.className.empty()) {
            throw WriteError(context + ": class type without a name");
        }
    }

    // Libraries named by a type go out before the record that uses them.
    void PrepareType(const NrbfMemberType& type, const std::string& context) {
        CheckType(type, context);
        if (type.binaryType == NrbfBinaryType::Class) LibraryId(type.libraryName, context);
    }

    // The extra data that follows a type code: a primitive code, a class name, or a class name
    // with a library id. Types such as String and Object have none, so nothing is written for
    // them.
    void WriteTypeInfo(const NrbfMemberType& type, const std::string& context) {
        switch (type.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray: out_.U8(static_cast<std::uint8_t>(type.primitive)); break;
            case NrbfBinaryType::SystemClass: Text(type.className, context); break;
            case NrbfBinaryType::Class:
                Text(type.className, context);
                // PrepareType has already written this library, so the call is a plain lookup
                // here. A library record emitted at this point would land inside the open class
                // record.
                out_.I32(LibraryId(type.libraryName, context));
                break;
            default: break;
        }
    }

    // The string branch serves a string root; strings met later are written in place by
    // WriteRecordValue and never queued. Depth restarts at 0 for each queued item, so long chains
    // of references do not count as nesting.
    void WriteTopLevel(const NrbfValue& value, std::int32_t id) {
        if (const NrbfString* s = value.As<NrbfString>()) {
            out_.Record(RecordType::BinaryObjectString);
            out_.I32(id);
            Value(**s);
        } else if (NrbfObjectPtr object = value.AsObject()) {
            WriteObject(*object, id, 0);
        } else if (NrbfArrayPtr array = value.AsArray()) {
            WriteArray(*array, id, 0);
        }
    }

    // Writes a class record and then the member values in the same order. A class seen before with
    // the same member names and types gets the short ClassWithId form; otherwise names and types
    // are spelled out.
    void WriteObject(const NrbfObject& object, std::int32_t id, int depth) {
        const std::string& name = object.className;
        // Value types are written by recursion, so one that contains itself would never end. Depth
        // 64 still passes and 65 fails.
        if (depth > nrbf::kMaxInlineDepth) throw WriteError(name + ": value types nested too deep");
        if (name.empty()) throw WriteError("an object without a class name");
        bool system = object.libraryName.empty();
        std::int32_t libraryId = system ? 0 : LibraryId(object.libraryName, name);
        // Any library record these types need goes out now, while no record is open.
        for (const NrbfMember& m : object.members) PrepareType(m.type, MemberContext(object, m));

        auto key = std::make_pair(name, object.libraryName);
        auto found = metas_.find(key);
        // The short form is valid only if names, types and their order agree exactly, since a
        // reader decodes the values by the stored layout.
        bool sameShape = found != metas_.end() && found->second.names.size() == object.members.size();
        for (std::size_t i = 0; sameShape && i < object.members.size(); ++i) {
            sameShape = found->second.names[i] == object.members[i].name &&
                        found->second.types[i] == object.members[i].type;
        }
        if (sameShape) {
            out_.Record(RecordType::ClassWithId);
            out_.I32(id);
            out_.I32(found->second.id);
        } else {
            out_.Record(system ? RecordType::SystemClassWithMembersAndTypes
                               : RecordType::ClassWithMembersAndTypes);
            out_.I32(id);
            Text(name, name);
            out_.I32(static_cast<std::int32_t>(object.members.size()));
            ClassMeta meta{id, {}, {}};
            for (const NrbfMember& m : object.members) {
                Text(m.name, name);
                meta.names.push_back(m.name);
                meta.types.push_back(m.type);
            }
            // The type codes of all members come first and their extra data after them, as two
            // separate runs, so these loops cannot be merged.
            for (const NrbfMember& m : object.members) out_.U8(static_cast<std::uint8_t>(m.type.binaryType));
            for (const NrbfMember& m : object.members) WriteTypeInfo(m.type, MemberContext(object, m));
            if (!system) out_.I32(libraryId);
            // The first layout stays the one on record. If A{x} is written with id 1 and A{x,y}
            // with id 2, a later A{x} refers to 1, while another A{x,y} is spelled out again.
            if (found == metas_.end()) metas_.emplace(std::move(key), std::move(meta));
        }

        for (const NrbfMember& m : object.members) {
            // A declared primitive is written bare, without a record code, because the class
            // layout already gives its type. A null has no encoding here and fails as a wrong
            // value.
            if (m.type.binaryType == NrbfBinaryType::Primitive) {
                if (!out_.Primitive(m.type.primitive, m.value)) {
                    throw WriteError(MemberContext(object, m) + ": value is not a " +
                                     std::string(NrbfPrimitiveTypeName(m.type.primitive)));
                }
                continue;
            }
            if (m.type.binaryType == NrbfBinaryType::String && !m.value.IsNull() && !m.value.AsString()) {
                throw WriteError(MemberContext(object, m) + ": value is not a string");
            }
            WriteRecordValue(m.value, depth, MemberContext(object, m));
        }
    }

    // Needs a count of at least 1. One null takes a single byte, 2 to 255 take a code and a byte,
    // and 256 or more take a code and four bytes.
    void WriteNulls(std::size_t count) {
        if (count == 1) {
            out_.Record(RecordType::ObjectNull);
        } else if (count < 256) {
            out_.Record(RecordType::ObjectNullMultiple256);
            out_.U8(static_cast<std::uint8_t>(count));
        } else {
            out_.Record(RecordType::ObjectNullMultiple);
            out_.I32(static_cast<std::int32_t>(count));
        }
    }

    // A value in a record position: null, a string (in place the first time), a
    // reference to an object or array (queued the first time), a value type in place,
    // or a boxed primitive.
    void WriteRecordValue(const NrbfValue& value, int depth, const std::string& context) {
        if (value.IsNull()) {
            out_.Record(RecordType::ObjectNull);
            return;
        }
        const void* key = Identity(value);
        // No identity leaves a primitive held where any object may stand. Its type code comes from
        // the value itself and goes in front, since the declared type does not tell it.
        if (!key) {
            NrbfPrimitive p = value.Primitive();
            out_.Record(RecordType::MemberPrimitiveTyped);
            out_.U8(static_cast<std::uint8_t>(p));
            if (!out_.Primitive(p, value)) throw WriteError(context + ": value cannot be written");
            return;
        }
        NrbfObjectPtr object = value.AsObject();
        if (object && object->valueType) {
            // A value type has no shared identity: it gets a negative id and no entry in ids_, so
            // meeting it twice writes it twice, and nothing can refer back to it.
            WriteObject(*object, -NewId(), depth + 1);
            return;
        }
        auto found = ids_.find(key);
        if (found != ids_.end()) {
            out_.Record(RecordType::MemberReference);
            out_.I32(found->second);
            return;
        }
        std::int32_t id = NewId();
        // Stored before anything is written, so the next meeting with this address takes the
        // reference branch above.
        ids_[key] = id;
        if (const std::string* s = value.AsString()) {
            out_.Record(RecordType::BinaryObjectString);
            out_.I32(id);
            Value(*s);
            return;
        }
        // The reference may precede its target. Two members holding the same object with id 2 both
        // write a reference to 2, and the object itself follows once, when the queue reaches it.
        pending_.emplace_back(value, id);
        out_.Record(RecordType::MemberReference);
        out_.I32(id);
    }

    // Joins neighbouring nulls into one record: x, null, null, null, y becomes x, a run of 3, y.
    // The index moves by the whole run, so no null is written twice.
    void WriteElements(const std::vector<NrbfValue>& elements, int depth, const std::string& context) {
        for (std::size_t i = 0; i < elements.size();) {
            std::size_t nulls = 0;
            while (i + nulls < elements.size() && elements[i + nulls].IsNull()) ++nulls;
            if (nulls > 0) {
                WriteNulls(nulls);
                i += nulls;
            } else {
                WriteRecordValue(elements[i], depth, context);
                ++i;
            }
        }
    }

    // Elements follow each other without record codes, as the array's header gives their type
    // once. One of another type fails the whole write.
    void WritePrimitiveElements(const NrbfArray& array, const std::string& context) {
        for (const NrbfValue& v : array.elements) {
            if (!out_.Primitive(array.elementType.primitive, v)) {
                throw WriteError(context + ": element is not a " +
                                 std::string(NrbfPrimitiveTypeName(array.elementType.primitive)));
            }
        }
    }

    void WriteArray(const NrbfArray& array, std::int32_t id, int depth) {
        const NrbfMemberType& element = array.elementType;
        std::string context = "array of " + NrbfTypeName(element);
        // Lengths are 32-bit signed in the stream. This bound also keeps the narrowing of a null
        // run in WriteNulls from overflowing.
        if (array.elements.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw WriteError(context + ": too many elements");
        }
        auto count = static_cast<std::int32_t>(array.elements.size());
        PrepareType(element, context);
        // Plain one-dimensional arrays of primitives, strings or objects have compact records.
        // Other element types leave the switch and use the general BinaryArray record, as do the
        // other shapes.
        if (array.shape == NrbfArrayShape::Single) {
            switch (element.binaryType) {
                case NrbfBinaryType::Primitive:
                    out_.Record(RecordType::ArraySinglePrimitive);
                    out_.I32(id);
                    out_.I32(count);
                    out_.U8(static_cast<std::uint8_t>(element.primitive));
                    WritePrimitiveElements(array, context);
                    return;
                case NrbfBinaryType::String:
                    for (const NrbfValue& v : array.elements) {
                        if (!v.IsNull() && !v.AsString()) throw WriteError(context + ": element is not a string");
                    }
                    [[fallthrough]];
                case NrbfBinaryType::Object:
                    out_.Record(element.binaryType == NrbfBinaryType::String ? RecordType::ArraySingleString
                                                                             : RecordType::ArraySingleObject);
                    out_.I32(id);
                    out_.I32(count);
                    WriteElements(array.elements, depth, context);
                    return;
                default: break;
            }
        }

        bool offset = array.shape == NrbfArrayShape::SingleOffset ||
                      array.shape == NrbfArrayShape::JaggedOffset ||
                      array.shape == NrbfArrayShape::RectangularOffset;
        bool rectangular = array.shape == NrbfArrayShape::Rectangular ||
                           array.shape == NrbfArrayShape::RectangularOffset;
        std::vector<std::int32_t> lengths = array.lengths;
        // Without explicit lengths the array counts as one dimension holding every element.
        if (lengths.empty()) lengths.push_back(count);
        if (!rectangular && lengths.size() != 1) throw WriteError(context + ": rank must be 1");
        // The product is capped at count + 1, so it cannot overflow and a capped value still
        // differs from count. With 6 elements, lengths 2 and 3 give 6 and pass; 4 and 4 give 16,
        // capped to 7, and fail. Going on after the cap matters for a later length of 0, which
        // brings the product back to 0.
        std::int64_t total = 1;
        for (std::int32_t length : lengths) {
            if (length < 0) throw WriteError(context + ": negative length");
            total = std::min<std::int64_t>(total * length, std::int64_t{count} + 1);
        }
        if (total != count) throw WriteError(context + ": lengths do not match the elements");
        // Lower bounds are written without a count of their own; a reader takes as many as there
        // are dimensions.
        if (offset && array.lowerBounds.size() != lengths.size()) {
            throw WriteError(context + ": one lower bound per dimension needed");
        }
        out_.Record(RecordType::BinaryArray);
        out_.I32(id);
        out_.U8(static_cast<std::uint8_t>(array.shape));
        out_.I32(static_cast<std::int32_t>(lengths.size()));
        for (std::int32_t length : lengths) out_.I32(length);
        if (offset) {
            for (std::int32_t bound : array.lowerBounds) out_.I32(bound);
        }
        out_.U8(static_cast<std::uint8_t>(element.binaryType));
        WriteTypeInfo(element, context);
        if (element.binaryType == NrbfBinaryType::Primitive) {
            WritePrimitiveElements(array, context);
        } else {
            WriteElements(array.elements, depth, context);
        }
    }

    nrbf::ByteWriter out_;
    // Starts at 1, which the root takes. Ids of value types are negated on use but still advance
    // it.
    std::int32_t nextId_ = 1;
    std::unordered_map<const void*, std::int32_t> ids_;
    std::unordered_map<std::string, std::int32_t> libraries_;
    // Keyed by class name and library name together, since classes of the same name may live in
    // different libraries.
    std::map<std::pair<std::string, std::string>, ClassMeta> metas_;
    // Objects and arrays that have an id and a written reference but no record yet, in the order
    // first met.
    std::deque<std::pair<NrbfValue, std::int32_t>> pending_;
};

}  // namespace

NrbfWriteResult NrbfWriter::Write(const NrbfValue& root) { return GraphWriter().Run(root); }

}  // namespace platform
