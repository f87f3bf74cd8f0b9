/*
 * Turns the bytes of an NRBF stream into a graph of NrbfValue in two passes. The first walks the
 * records front to back, building objects and arrays, entering them in a table by id and noting
 * references as fixups, since a target may come later in the stream. The second starts after the
 * end record: it finds the targets, checks the whole graph for cycles, depth and expanded size,
 * and then fills the references in. Budgets for memory and elements run through the first pass, so
 * a small stream cannot claim a large tree. Errors travel as exceptions inside the reader and
 * leave it as text in the result.
 */
#include "platform/serial/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "platform/serial/NrbfWire.h"

namespace platform {

namespace {

using nrbf::RecordType;

// Its message is complete when thrown, so Run passes it on unchanged, while other exceptions get
// the current offset put in front.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The layout shared by the objects of one class. A full class record creates it, and ClassWithId
// records reuse it. names and types run in parallel and have the same length.
struct ClassMeta {
    std::string name;
    std::string library;
    std::vector<std::string> names;
    std::vector<NrbfMemberType> types;
    std::size_t cost = 0;  // memory of one object of this class, without its values
};

// What a value slot, a member and a string take in memory, for the budget.
constexpr std::size_t kSlotCost = sizeof(NrbfValue);
// Includes the member's own NrbfValue, so a member's slot is not charged a second time.
constexpr std::size_t kMemberCost = sizeof(NrbfMember);

// Stops at the largest size_t instead of wrapping, so a huge sum cannot come out small and pass a
// limit. With a two below the maximum and b = 5, a exceeds maximum - 5 and the result is the
// maximum.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

// A reference read before its target may exist; filled in once the stream is read.
struct Fixup {
    // Exactly one of the two pointers is set. They do not own their target: containers_ holds a
    // shared pointer to it for as long as the reader lives.
    NrbfObject* object;  // the member index of object, or
    NrbfArray* array;    // the element index of array
    std::size_t index;
    std::int32_t target;
    // Where the reference record starts, for the error when its target is undefined.
    std::size_t offset;
};

// What one record in a value position yields: a value, a reference whose value stays null until
// Resolve, or a run of nulls that may cover several places.
struct Slot {
    enum class Kind { Value, Reference, Nulls } kind = Kind::Value;
    NrbfValue value;
    std::int32_t target = 0;
    std::int64_t nulls = 0;
    std::size_t offset = 0;
};

std::string ToString(std::size_t v) { return std::to_string(v); }

// Good for one Run, as position, tables and budgets build up and are not reset. The bytes are
// viewed, not copied, so the buffer must outlive the reader.
class StreamReader {
public:
    StreamReader(std::span<const std::uint8_t> bytes, const NrbfReadOptions& options)
        : bytes_(bytes), options_(options) {}

    // The header must come first, and Resolve must wait for the end record, because a reference
    // may name an object that is read later.
    NrbfReadResult Run() {
        NrbfReadResult result;
        try {
            std::int32_t rootId = ReadHeader();
            while (ReadTopLevelRecord()) {
            }
            // The position just after the end record. Bytes beyond it are left unread and are no
            // error, so a caller can go on from there.
            result.bytesRead = pos_;
            result.root = Resolve(rootId);
        } catch (const ReadError& e) {
            // ReadError is itself a std::exception, so its handler has to stand before the general
            // one.
            result.error = e.what();
        } catch (const std::bad_alloc&) {
            result.error = "offset " + ToString(pos_) + ": out of memory";
        } catch (const std::exception& e) {
            result.error = "offset " + ToString(pos_) + ": " + e.what();
        }
        // Resolve can fail after bytesRead is set, so a failed read clears both fields and hands
        // out no partial graph.
        if (!result.Ok()) {
            result.root = NrbfValue();
            result.bytesRead = 0;
        }
        return result;
    }

private:
    // Takes the offset where the faulty item starts, which is why callers save pos_ before they
    // read. Being noreturn, it can end a switch that must otherwise return a value.
    [[noreturn]] void Fail(const std::string& what, std::size_t offset) const {
        throw ReadError("offset " + ToString(offset) + ": " + what);
    }
    [[noreturn]] void Fail(const std::string& what) const { Fail(what, pos_); }

    // Compares with the bytes left rather than testing pos_ + n, which could wrap for a large n.
    // This relies on pos_ never passing the end.
    void Need(std::size_t n) const {
        if (bytes_.size() - pos_ < n) Fail("stream ends inside a record");
    }

    std::uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }

    // Reads a little-endian number of up to eight bytes: 2C 01 gives 0x2C | 0x01 << 8 = 300. The
    // cast to 64 bits comes before the shift, as a byte promoted to int could not be shifted by 32
    // or more.
    std::uint64_t Fixed(int size) {
        Need(static_cast<std::size_t>(size));
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += static_cast<std::size_t>(size);
        return v;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Fixed(4))); }

    // Counts are signed in the stream. Refusing negative ones here lets callers convert the result
    // to unsigned; zero is allowed.
    std::int32_t Count(const char* what) {
        std::size_t at = pos_;
        std::int32_t n = I32();
        if (n < 0) Fail(std::string("negative ") + what + " " + std::to_string(n), at);
        return n;
    }

    // Refuses zero only; negative ids pass.
    std::int32_t ObjectId() {
        std::size_t at = pos_;
        std::int32_t id = I32();
        if (id == 0) Fail("object id 0", at);
        return id;
    }

    // The length comes first, seven bits per byte with the lowest group first, and a set high bit
    // says another byte follows: AC 02 gives 0x2C + (2 << 7) = 300. It counts bytes, not
    // characters.
    std::string String() {
        std::size_t at = pos_;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = U8();
            // The fifth byte may supply bits 28 to 30 and nothing more. A set continuation bit
            // also exceeds 0x07, so the loop ends here at the latest and the length stays below
            // 2^31.
            if (i == 4 && b > 0x07) Fail("bad string length", at);
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Checked before the text is copied, so a false length allocates nothing.
        if (bytes_.size() - pos_ < length) Fail("string of " + std::to_string(length) + " bytes runs past the end", at);
        std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        // Broken sequences read as U+FFFD, as .NET reads them and as the writer writes them.
        return nrbf::IsValidUtf8(s) ? std::string(s) : nrbf::ReplaceInvalidUtf8(s);
    }

    NrbfPrimitive PrimitiveCode() {
        std::size_t at = pos_;
        std::uint8_t code = U8();
        if (!nrbf::IsValuePrimitive(code)) Fail("bad primitive type " + std::to_string(code), at);
        return static_cast<NrbfPrimitive>(code);
    }

    // The C++ type of each returned expression picks the NrbfValue constructor and so the stored
    // alternative; changing a cast changes what As<T> finds later.
    NrbfValue Primitive(NrbfPrimitive p) {
        switch (p) {
            // Any byte other than zero reads as true.
            case NrbfPrimitive::Boolean: return U8() != 0;
            case NrbfPrimitive::Byte: return U8();
            case NrbfPrimitive::SByte: return static_cast<std::int8_t>(U8());
            case NrbfPrimitive::Int16: return static_cast<std::int16_t>(Fixed(2));
            case NrbfPrimitive::UInt16: return static_cast<std::uint16_t>(Fixed(2));
            case NrbfPrimitive::Int32: return I32();
            case NrbfPrimitive::UInt32: return static_cast<std::uint32_t>(Fixed(4));
            case NrbfPrimitive::Int64: return static_cast<std::int64_t>(Fixed(8));
            case NrbfPrimitive::UInt64: return Fixed(8);
            case NrbfPrimitive::Single: return std::bit_cast<float>(static_cast<std::uint32_t>(Fixed(4)));
            case NrbfPrimitive::Double: return std::bit_cast<double>(Fixed(8));
            case NrbfPrimitive::TimeSpan: return NrbfTimeSpan{static_cast<std::int64_t>(Fixed(8))};
            case NrbfPrimitive::DateTime: {
                std::uint64_t v = Fixed(8);
                // The low 62 bits are the ticks and the top two the kind: a value whose highest
                // byte is 0x40 has kind 1, UTC.
                return NrbfDateTime{static_cast<std::int64_t>(v & 0x3FFFFFFFFFFFFFFFull),
                                    static_cast<std::uint8_t>(v >> 62)};
            }
            // The text is kept as stored; whether it forms a number is not checked here.
            case NrbfPrimitive::Decimal: return NrbfDecimal{String()};
            // A char is one UTF-8 sequence with no length in front, so its size must be found from
            // its bytes.
            case NrbfPrimitive::Char: {
                std::size_t at = pos_;
                Need(1);
                std::string_view rest(reinterpret_cast<const char*>(bytes_.data() + pos_), bytes_.size() - pos_);
                std::size_t n = nrbf::Utf8SequenceLength(rest.substr(0, 4));
                // A four-byte sequence stands for a code point above U+FFFF, which needs two
                // UTF-16 units and does not fit one NrbfChar.
                if (n == 0 || n == 4) Fail("bad char", at);
                char32_t c = static_cast<unsigned char>(rest[0]);
                // Drops the length marker of the lead byte, keeping five bits of a two-byte and
                // four of a three-byte sequence.
                if (n > 1) c &= (n == 2 ? 0x1F : 0x0F);
                // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
                // 0x20AC, the euro sign.
                for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(rest[i]) & 0x3F);
                pos_ += n;
                return NrbfChar{static_cast<char16_t>(c)};
            }
            default: Fail("bad primitive type " + std::to_string(static_cast<int>(p)));
        }
    }

    // The range check guarantees that the cast gives one of the named enumerators.
    NrbfBinaryType BinaryTypeCode() {
        std::size_t at = pos_;
        std::uint8_t code = U8();
        if (code > 7) Fail("bad member type " + std::to_string(code), at);
        return static_cast<NrbfBinaryType>(code);
    }

    // A library must be defined before a class names it. The id's position is passed in because
    // pos_ has already moved past it.
    const std::string& Library(std::int32_t id, std::size_t at) const {
        auto found = libraries_.find(id);
        if (found == libraries_.end()) Fail("unknown library id " + std::to_string(id), at);
        return found->second;
    }

    // Reads the extra data that belongs to a type code. The kinds in the default case have none,
    // so nothing is consumed for them.
    NrbfMemberType TypeInfo(NrbfBinaryType type) {
        switch (type) {
            case NrbfBinaryType::Primitive: return NrbfMemberType::Primitive(PrimitiveCode());
            case NrbfBinaryType::PrimitiveArray: return NrbfMemberType::PrimitiveArray(PrimitiveCode());
            case NrbfBinaryType::SystemClass: return NrbfMemberType::SystemClass(String());
            case NrbfBinaryType::Class: {
                std::string name = String();
                std::size_t at = pos_;
                return NrbfMemberType::Class(std::move(name), Library(I32(), at));
            }
            default: return {type, NrbfPrimitive::None, {}, {}};
        }
    }

    RecordType NextRecord() {
        std::size_t at = pos_;
        std::uint8_t code = U8();
        if (code == 21 || code == 22) Fail("remoting call records are not supported", at);
        if (code > 17) Fail("unknown record type " + std::to_string(code), at);
        return static_cast<RecordType>(code);
    }

    // Ids are unique across objects, arrays and strings. The table entry shares its container with
    // the graph, so one entered before its contents are read still shows them afterwards.
    void Define(std::int32_t id, const NrbfValue& value, std::size_t at) {
        if (!defined_.emplace(id, value).second) Fail("object id " + std::to_string(id) + " defined twice", at);
    }

    std::int32_t ReadHeader() {
        if (NextRecord() != RecordType::SerializedStreamHeader) Fail("no stream header", 0);
        // Kept unchecked for now, as the root has not been read yet; Resolve looks it up at the
        // end.
        std::int32_t rootId = I32();
        I32();  // header id: no header records are read
        std::size_t at = pos_;
        std::int32_t major = I32();
        std::int32_t minor = I32();
        if (major != 1 || minor != 0) {
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor), at);
        }
        return rootId;
    }

    void ReadLibrary() {
        std::size_t at = pos_;
        // Library ids have their own table, so a library and an object may carry the same number.
        std::int32_t id = ObjectId();
        std::string name = String();
        if (!libraries_.emplace(id, std::move(name)).second) {
            Fail("library id " + std::to_string(id) + " defined twice", at);
        }
    }

    // Returns false at the end record.
    bool ReadTopLevelRecord() {
        std::size_t at = pos_;
        RecordType type = NextRecord();
        // Containers start at depth 0 here, which is how ReadClass tells them from values written
        // inside a holder. References, nulls and typed primitives are refused, as no member or
        // element is waiting for them.
        switch (type) {
            case RecordType::MessageEnd: return false;
            case RecordType::BinaryLibrary: ReadLibrary(); return true;
            case RecordType::BinaryObjectString: ReadString(); return true;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: ReadClass(type, 0); return true;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: ReadArray(type, 0); return true;
            case RecordType::SerializedStreamHeader: Fail("second stream header", at);
            default:
                Fail("record type " + std::to_string(static_cast<int>(type)) + " out of place", at);
        }
    }

    NrbfValue ReadString() {
        std::size_t at = pos_;
        std::int32_t id = ObjectId();
        NrbfValue value(String());
        // Charged by the length after decoding, since replacing broken sequences can change it.
        Charge(value.AsString()->size(), "string", at);
        Define(id, value, at);
        return value;
    }

    // A value in a record position (a member not typed primitive, an array element).
    Slot ReadSlot(int depth) {
        // A library record may stand in front of the value that needs it. It fills no place, so
        // the loop goes on with a fresh slot and a new offset.
        for (;;) {
            Slot slot;
            slot.offset = pos_;
            RecordType type = NextRecord();
            switch (type) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;
                case RecordType::BinaryObjectString: slot.value = ReadString(); return slot;
                case RecordType::MemberReference:
                    slot.kind = Slot::Kind::Reference;
                    slot.target = ObjectId();
                    return slot;
                case RecordType::ObjectNull: slot.kind = Slot::Kind::Nulls, slot.nulls = 1; return slot;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple:
                    slot.kind = Slot::Kind::Nulls;
                    slot.nulls = type == RecordType::ObjectNullMultiple256 ? U8() : I32();
                    // A run of zero would fill no place, yet ReadClass counts the current member
                    // as its first null.
                    if (slot.nulls <= 0) Fail("bad null count " + std::to_string(slot.nulls), slot.offset);
                    return slot;
                case RecordType::MemberPrimitiveTyped: slot.value = Primitive(PrimitiveCode()); return slot;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes: slot.value = ReadClass(type, depth + 1); return slot;
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: slot.value = ReadArray(type, depth + 1); return slot;
                default:
                    Fail("record type " + std::to_string(static_cast<int>(type)) + " where a value belongs",
                         slot.offset);
            }
        }
    }

    // ReadSlot, ReadClass and ReadArray call each other for inline values, so this limit bounds
    // the call stack. Chains made by references are measured later, in CheckAcyclic.
    void CheckDepth(int depth) const {
        if (depth > nrbf::kMaxInlineDepth) Fail("values nested too deep");
    }

    // Reads one object with its members. A full record brings its layout and stores it under the
    // object's id; ClassWithId names an earlier object and takes over its layout. Members that are
    // references stay null until Resolve.
    NrbfObjectPtr ReadClass(RecordType type, int depth) {
        CheckDepth(depth);
        std::size_t at = pos_;
        std::int32_t id = ObjectId();
        std::shared_ptr<ClassMeta> meta;
        if (type == RecordType::ClassWithId) {
            std::size_t metaAt = pos_;
            std::int32_t metaId = I32();
            // Only objects with a full record are in this table, so an object made by ClassWithId
            // cannot itself serve as the model for another.
            auto found = metas_.find(metaId);
            if (found == metas_.end()) Fail("class of unknown object id " + std::to_string(metaId), metaAt);
            meta = found->second;
        } else {
            meta = std::make_shared<ClassMeta>();
            meta->name = String();
            std::int32_t count = Count("member count");
            // No reserve: the count is only believed as far as names actually follow.
            for (std::int32_t i = 0; i < count; ++i) meta->names.push_back(String());
            bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                         type == RecordType::ClassWithMembersAndTypes;
            if (typed) {
                // All the codes come first and then the extra data of each, so the two cannot be
                // read in one loop.
                std::vector<NrbfBinaryType> codes;
                for (std::int32_t i = 0; i < count; ++i) codes.push_back(BinaryTypeCode());
                for (NrbfBinaryType code : codes) meta->types.push_back(TypeInfo(code));
            } else {
                // Without stored types, each member is typed Object and therefore read as a record
                // of its own.
                meta->types.assign(meta->names.size(), NrbfMemberType::Object());
            }
            // The system class records carry no library id, so their library stays empty.
            if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
                std::size_t libAt = pos_;
                meta->library = Library(I32(), libAt);
            }
            // Names and type names count towards the cost because each object gets its own copies
            // of them.
            meta->cost = sizeof(NrbfObject) + meta->name.size() + meta->library.size();
            for (const std::string& n : meta->names) meta->cost = SaturatingAdd(meta->cost, kMemberCost + n.size());
            for (const NrbfMemberType& t : meta->types)
                meta->cost = SaturatingAdd(meta->cost, t.className.size() + t.libraryName.size());
            // Stored before the members are read, so an object nested in this one can already
            // reuse the layout. A repeated id is caught by Define below.
            metas_[id] = meta;
        }
        // A class reference costs nine bytes however many members it makes.
        Charge(meta->cost, "object of " + std::to_string(meta->names.size()) + " members", at);

        auto object = std::make_shared<NrbfObject>(meta->name, meta->library);
        // A class record found inside a holder is taken for a struct or enum; one at top level is
        // taken for a reference type.
        object->valueType = depth > 0;
        object->members.resize(meta->names.size());
        for (std::size_t i = 0; i < meta->names.size(); ++i) {
            object->members[i].name = meta->names[i];
            object->members[i].type = meta->types[i];
        }
        Define(id, object, at);
        containers_.push_back({id, object});

        // Members still covered by the last run of nulls. For three members and a run of 3 at the
        // first, it is set to 2, then drops to 1 and 0, and no further record is read.
        std::int64_t nulls = 0;
        for (std::size_t i = 0; i < object->members.size(); ++i) {
            NrbfMember& member = object->members[i];
            bool primitive = member.type.binaryType == NrbfBinaryType::Primitive;
            if (nulls > 0) {
                // A primitive member is stored as bare bytes without a record, so a null cannot
                // stand for it.
                if (primitive) Fail("run of nulls covers primitive member " + member.name);
                --nulls;
                continue;
            }
            if (primitive) {
                member.value = Primitive(member.type.primitive);
                continue;
            }
            Slot slot = ReadSlot(depth);
            if (slot.kind == Slot::Kind::Nulls) {
                nulls = slot.nulls - 1;
            } else if (slot.kind == Slot::Kind::Reference) {
                // The index stays valid because members got its full size above and does not grow
                // again.
                fixups_.push_back({object.get(), nullptr, i, slot.target, slot.offset});
            } else {
                member.value = std::move(slot.value);
            }
        }
        if (nulls > 0) Fail("run of nulls runs past the members of " + meta->name);
        return object;
    }

    // Claims memory against the budget, before it is taken.
    void Charge(std::size_t bytes, const std::string& what, std::size_t at) {
        // Subtracting the smaller of the two gives the room left without wrapping: with a limit of
        // 100 and 70 used, 30 bytes still pass and 31 fail. Claims are never given back.
        if (bytes > options_.maxExpandedBytes - std::min(used_, options_.maxExpandedBytes)) {
            Fail(what + " is larger than allowed", at);
        }
        used_ += bytes;
    }

    // Counted over all arrays of the stream together, not per array.
    std::size_t ElementsLeft() const { return options_.maxElements - std::min(elements_, options_.maxElements); }

    // Claims room for an array's slots against both budgets.
    void Budget(std::uint64_t count, std::size_t at) {
        std::string what = "array of " + std::to_string(count) + " elements";
        // The second test also keeps count * kSlotCost within the byte limit, so the
        // multiplication below cannot overflow.
        if (count > ElementsLeft() || count > options_.maxExpandedBytes / kSlotCost) Fail(what + " is larger than allowed", at);
        elements_ += static_cast<std::size_t>(count);
        Charge(sizeof(NrbfArray) + static_cast<std::size_t>(count) * kSlotCost, what, at);
    }

    // Reads one array. The general record spells out shape, rank, lengths, bounds and element type
    // in that order; the compact ones have a single length and a type that mostly follows from the
    // record code.
    NrbfArrayPtr ReadArray(RecordType type, int depth) {
        CheckDepth(depth);
        std::size_t at = pos_;
        auto array = std::make_shared<NrbfArray>();
        std::int32_t id = ObjectId();
        std::uint64_t count = 0;
        if (type == RecordType::BinaryArray) {
            std::size_t shapeAt = pos_;
            std::uint8_t shape = U8();
            if (shape > 5) Fail("bad array shape " + std::to_string(shape), shapeAt);
            array->shape = static_cast<NrbfArrayShape>(shape);
            bool rectangular = array->shape == NrbfArrayShape::Rectangular ||
                               array->shape == NrbfArrayShape::RectangularOffset;
            // Shapes 3 to 5 are the variants of 0 to 2 that also store a lower bound per
            // dimension.
            bool offset = shape >= 3;
            std::size_t rankAt = pos_;
            std::int32_t rank = I32();
            if (rank < 1 || rank > 32 || (!rectangular && rank != 1)) {
                Fail("bad array rank " + std::to_string(rank), rankAt);
            }
            std::vector<std::int32_t> lengths;
            count = 1;
            for (std::int32_t i = 0; i < rank; ++i) {
                std::int32_t length = Count("array length");
                lengths.push_back(length);
                // Every length is within the budget, and so is the product so far,
                // so the product never overflows.
                auto n = static_cast<std::uint64_t>(length);
                // With 1000 elements left, lengths 40 and 30 fail, since 40 exceeds 1000 / 30 =
                // 33. The test for zero guards the division; a zero length makes the whole array
                // empty.
                if (n > ElementsLeft() || (n != 0 && count > ElementsLeft() / n)) {
                    Fail("array of " + std::to_string(count) + " x " + std::to_string(n) +
                             " elements is larger than allowed",
                         at);
                }
                count *= n;
            }
            std::vector<std::int32_t> bounds;
            if (offset) {
                for (std::int32_t i = 0; i < rank; ++i) bounds.push_back(I32());
            }
            array->elementType = TypeInfo(BinaryTypeCode());
            // For the other shapes the one length equals the element count, so it is not kept.
            if (rectangular) array->lengths = std::move(lengths);
            array->lowerBounds = std::move(bounds);
        } else {
            count = Count("array length");
            if (type == RecordType::ArraySinglePrimitive) {
                array->elementType = NrbfMemberType::Primitive(PrimitiveCode());
            } else {
                array->elementType = type == RecordType::ArraySingleString ? NrbfMemberType::String()
                                                                           : NrbfMemberType::Object();
            }
        }
        Define(id, array, at);
        containers_.push_back({id, array});
        // Must come before the elements are read, as it pays for the slots they will fill.
        Budget(count, at);

        std::vector<NrbfValue>& elements = array->elements;
        if (array->elementType.binaryType == NrbfBinaryType::Primitive) {
            NrbfPrimitive p = array->elementType.primitive;
            // Every element takes at least a byte, most a fixed size: check before growing.
            std::size_t size = std::max<std::size_t>(nrbf::PrimitiveSize(p), 1);
            // With 4-byte elements and 10 bytes left, 10 / 4 allows two and a count of three
            // fails. Dividing avoids a product that could overflow.
            if (count > (bytes_.size() - pos_) / size) {
                Fail("array of " + std::to_string(count) + " elements runs past the end", at);
            }
            elements.reserve(static_cast<std::size_t>(count));
            // The values lie packed one after another with no record codes between them.
            for (std::uint64_t i = 0; i < count; ++i) elements.push_back(Primitive(p));
            return array;
        }
        // Counts filled places, not records, since one run of nulls can fill many.
        while (elements.size() < count) {
            Slot slot = ReadSlot(depth);
            if (slot.kind == Slot::Kind::Nulls) {
                // With 10 elements of which 7 are filled, a run of 3 fits and a run of 4 is
                // refused.
                if (static_cast<std::uint64_t>(slot.nulls) > count - elements.size()) {
                    Fail("run of nulls runs past the end of the array", slot.offset);
                }
                // New elements are default NrbfValues, which are null.
                elements.resize(elements.size() + static_cast<std::size_t>(slot.nulls));
                continue;
            }
            if (slot.kind == Slot::Kind::Reference) {
                // Taken before the push below, so the size is the index at which the null
                // placeholder will land.
                fixups_.push_back({nullptr, array.get(), elements.size(), slot.target, slot.offset});
            }
            elements.push_back(std::move(slot.value));
        }
        return array;
    }

    // The address serves as the identity of an object or array. Strings and plain values give
    // null, as they hold nothing and cannot be part of a cycle.
    static const void* ContainerOf(const NrbfValue& v) {
        if (const NrbfObjectPtr* o = v.As<NrbfObjectPtr>()) return o->get();
        if (const NrbfArrayPtr* a = v.As<NrbfArrayPtr>()) return a->get();
        return nullptr;
    }

    // Checks that the graph, references included, holds no cycle and no chain longer
    // than allowed, then fills the references in.
    NrbfValue Resolve(std::int32_t rootId) {
        // Points into defined_, which gains no entries from here on, and runs parallel to fixups_.
        std::vector<const NrbfValue*> targets;
        targets.reserve(fixups_.size());
        for (const Fixup& f : fixups_) {
            auto found = defined_.find(f.target);
            if (found == defined_.end()) Fail("reference to undefined object id " + std::to_string(f.target), f.offset);
            targets.push_back(&found->second);
        }

        // Turns the address of a container into its position in containers_, so the graph can be
        // handled as plain numbers.
        std::unordered_map<const void*, std::size_t> index;
        for (std::size_t i = 0; i < containers_.size(); ++i) index[ContainerOf(containers_[i].value)] = i;
        std::vector<std::vector<std::size_t>> children(containers_.size());
        // Each container's own memory and that of the strings it holds, counted once
        // per place that holds them.
        std::vector<std::size_t> own(containers_.size(), 0);
        // Adds an edge for an object or array and the length for a string; other values are
        // already covered by their slot.
        auto link = [&](std::size_t from, const NrbfValue& to) {
            if (const void* c = ContainerOf(to)) {
                children[from].push_back(index.at(c));
            } else if (const std::string* text = to.AsString()) {
                own[from] = SaturatingAdd(own[from], text->size());
            }
        };
        // Collects inline values first. Places that wait for a reference are still null here and
        // are added from the fixups below, so nothing is counted twice.
        for (std::size_t i = 0; i < containers_.size(); ++i) {
            if (NrbfObjectPtr o = containers_[i].value.AsObject()) {
                own[i] = sizeof(NrbfObject) + o->members.size() * kMemberCost;
                for (const NrbfMember& m : o->members) link(i, m.value);
            } else if (NrbfArrayPtr a = containers_[i].value.AsArray()) {
                own[i] = sizeof(NrbfArray) + a->elements.size() * kSlotCost;
                for (const NrbfValue& v : a->elements) link(i, v);
            }
        }
        for (std::size_t k = 0; k < fixups_.size(); ++k) {
            const void* owner = fixups_[k].object ? static_cast<const void*>(fixups_[k].object)
                                                  : static_cast<const void*>(fixups_[k].array);
            link(index.at(owner), *targets[k]);
        }
        // Has to run before the references are filled in: shared pointers joined in a cycle would
        // keep each other alive and never be freed.
        CheckAcyclic(children, own);
        auto root = defined_.find(rootId);
        // The root id follows the one-byte record code at the start of the stream, hence offset 1.
        if (root == defined_.end()) Fail("root object id " + std::to_string(rootId) + " is not defined", 1);

        // Copies the pointer and not the content, so an object, array or string referenced from
        // two places remains one.
        for (std::size_t k = 0; k < fixups_.size(); ++k) {
            const Fixup& f = fixups_[k];
            if (f.object) {
                f.object->members[f.index].value = *targets[k];
            } else {
                f.array->elements[f.index] = *targets[k];
            }
        }
        return root->second;
    }

    // Depth-first without recursion: a damaged stream may chain any number of objects.
    // Also bounds what each container expands to with everything it holds, shared
    // values counted at every use (a tree of records copied from it).
    void CheckAcyclic(const std::vector<std::vector<std::size_t>>& children, std::vector<std::size_t> expanded) const {
        // Open marks the nodes on the current path. Reaching an Open child means a cycle, while
        // reaching a Done one just means a shared value.
        enum : std::uint8_t { Unseen, Open, Done };
        std::vector<std::uint8_t> state(children.size(), Unseen);
        // The longest chain from a node downwards, itself included: for A holding B holding C, C
        // has 1, B has 2 and A has 3.
        std::vector<int> height(children.size(), 1);
        std::vector<std::pair<std::size_t, std::size_t>> stack;  // node, next child
        for (std::size_t start = 0; start < children.size(); ++start) {
            if (state[start] != Unseen) continue;
            stack.push_back({start, 0});
            state[start] = Open;
            while (!stack.empty()) {
                // These are references into the stack. The push below may move its storage, so
                // next is advanced first and neither is used after the push.
                auto& [node, next] = stack.back();
                if (next < children[node].size()) {
                    std::size_t child = children[node][next++];
                    if (state[child] == Open) {
                        throw ReadError("object id " + std::to_string(containers_[child].id) +
                                        " is part of a reference cycle");
                    }
                    if (state[child] == Unseen) {
                        state[child] = Open;
                        stack.push_back({child, 0});
                    }
                    continue;
                }
                // All children are Done by now, so their totals are final. A child held three
                // times is added three times: 100 bytes of its own plus 3 x 50 makes 250.
                for (std::size_t child : children[node]) {
                    height[node] = std::max(height[node], height[child] + 1);
                    expanded[node] = SaturatingAdd(expanded[node], expanded[child]);
                }
                // Tested as each node closes, so the check covers containers the root does not
                // reach as well.
                if (height[node] > options_.maxDepth) {
                    throw ReadError("object id " + std::to_string(containers_[node].id) + " holds objects nested deeper than " +
                                    std::to_string(options_.maxDepth));
                }
                if (expanded[node] > options_.maxExpandedBytes) {
                    throw ReadError("object id " + std::to_string(containers_[node].id) + " expands to more than " +
                                    std::to_string(options_.maxExpandedBytes) + " bytes with its shared values");
                }
                state[node] = Done;
                stack.pop_back();
            }
        }
    }

    std::span<const std::uint8_t> bytes_;
    NrbfReadOptions options_;
    // Offset of the next unread byte, at most the size of bytes_.
    std::size_t pos_ = 0;
    std::size_t elements_ = 0;
    std::size_t used_ = 0;  // memory claimed so far
    std::unordered_map<std::int32_t, std::string> libraries_;
    // Shared pointers let ReadClass keep its layout in hand while nested objects add entries to
    // the table.
    std::unordered_map<std::int32_t, std::shared_ptr<ClassMeta>> metas_;
    // Everything a reference may name: objects, arrays and strings by id.
    std::unordered_map<std::int32_t, NrbfValue> defined_;
    struct Container {
        // Used for error messages alone; the graph checks work with positions and addresses.
        std::int32_t id;
        NrbfValue value;
    };
    // Every object and array read, in stream order.
    std::vector<Container> containers_;
    std::vector<Fixup> fixups_;
};

}  // namespace

// Makes a new reader for each call, so ids, layouts and budgets of one stream have no effect on
// the next.
NrbfReadResult NrbfReader::Read(std::span<const std::uint8_t> bytes, const NrbfReadOptions& options) {
    return StreamReader(bytes, options).Run();
}

}  // namespace platform
