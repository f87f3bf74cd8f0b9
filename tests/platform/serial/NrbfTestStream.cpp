// Streams assembled byte by byte from the record layout, and damaged copies of them.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/serial/NrbfModel.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Goes into the hand-made stream and is also what the writer must produce for a list of Int32: the
// byte comparison with PlayerModel fails if a single character differs.
const std::string kListOfInt =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
const std::string kListOfItem = "System.Collections.Generic.List`1[[Item, Game]]";

// Appends raw values in stream order. The methods return the builder itself, so a record reads as
// one chain, and the marks remember where chosen fields start so that tests can damage exactly
// those bytes.
struct Builder {
    Bytes bytes;
    std::map<std::string, std::size_t> marks;

    // Records the offset of the next byte to be written, so it goes before the field it names.
    // Using a name again moves the mark.
    Builder& Mark(const std::string& name) {
        marks[name] = bytes.size();
        return *this;
    }
    Builder& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Builder& I32(std::int32_t v) {
        // Little-endian, lowest byte first: 1000 becomes E8 03 00 00. The cast to unsigned comes
        // before the shift so that negative ids such as -7 give their two's complement bytes.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Builder& Str(const std::string& s) {
        // The length prefix counts bytes, not characters, and takes seven bits at a time, lowest
        // first, with the high bit meaning that more follow. 4096 becomes 80 20; a length below
        // 128 takes one byte.
        std::size_t n = s.size();
        while (n >= 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, the id of the root object, a header id of -1, then format version 1.0: 17
    // bytes in all.
    Builder& Header(std::int32_t root) { return Mark("header").U8(0).Mark("rootId").I32(root).I32(-1).Mark("major").I32(1).I32(0); }
    // Record type 12. Class records that come later name the library by this id.
    Builder& Library(std::int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
    Builder& Names(const std::vector<std::string>& names) {
        // The count goes first, as a full Int32 and not in the short form used for string lengths.
        I32(static_cast<std::int32_t>(names.size()));
        for (const std::string& n : names) Str(n);
        return *this;
    }
};

// Player { int level = 7; string name = "Ana"; List<int> scores = {10, 20, 30}; }
Builder PlayerStream() {
    Builder b;
    b.Header(1).Library(2, "Game");
    // Record 5 is a class with its member names and types, here object 1.
    b.U8(5).I32(1).Str("Player").Mark("playerCount").Names({"level", "name", "scores"});
    // One kind byte per member, in member order: 0 primitive, 1 string, 3 system class.
    b.Mark("levelBinType").U8(0).U8(1).U8(3);
    // Extra type data follows for the kinds that need it: the primitive code 8 (Int32) for level
    // and the class name for scores. The string has none. The library id closes the class
    // description, and the member values come next.
    b.Mark("levelPrim").U8(8).Str(kListOfInt).Mark("playerLib").I32(2);
    b.I32(7);
    // Record 6 is a string defined in place; it takes an object id of its own.
    b.U8(6).Mark("nameId").I32(3).Mark("nameString").Str("Ana");
    // Record 9 is a reference. Object 4 is defined further down, so the reader has to resolve it
    // later.
    b.Mark("scoresRef").U8(9).I32(4);
    // Record 4 describes a system class. Unlike record 5 it carries no library id.
    b.Mark("listRecord").U8(4).I32(4).Str(kListOfInt).Names({"_items", "_size", "_version"});
    // Three kind bytes (7 is a primitive array), then the element type of _items and the types of
    // the two counters, each Int32.
    b.U8(7).U8(0).U8(0).U8(8).U8(8).U8(8);
    b.Mark("itemsRef").U8(9).I32(5).I32(3).I32(3);
    // Record 15 is an array of primitives: id, length and element type, then the bare values with
    // no record byte in front of each.
    b.U8(15).I32(5).Mark("arrayLength").I32(3).Mark("arrayPrim").U8(8).I32(10).I32(20).I32(30);
    // Record 11 ends the stream.
    b.U8(11);
    return b;
}

NrbfObjectPtr PlayerModel() {
    // The same object built through the model. Names, member order and the exact integer types
    // must match PlayerStream, because the writer's output is compared with it byte for byte.
    auto player = std::make_shared<NrbfObject>("Player", "Game");
    player->Add("level", std::int32_t{7}).AddString("name", "Ana");
    player->Add("scores", NrbfMakeList(NrbfMemberType::Primitive(NrbfPrimitive::Int32),
                                       {std::int32_t{10}, std::int32_t{20}, std::int32_t{30}}));
    return player;
}

// Bag { List<Item> items = {Item{1, Kind 2}, Item{2, Kind 0}} } with room for two
// more: the list, its array and the items follow the bag (forward references), the
// second item reuses the first one's class record, the enums sit inside their items.
Builder BagStream() {
    Builder b;
    b.Header(1).Library(2, "Game");
    b.U8(5).I32(1).Str("Bag").Names({"items"}).U8(3).Str(kListOfItem).I32(2);
    b.U8(9).I32(3);
    b.U8(4).I32(3).Str(kListOfItem).Names({"_items", "_size", "_version"});
    // Kind 4 is a class from a library, so "Item[]" is followed by library id 2, while the two
    // Int32 counters need just their code.
    b.U8(4).U8(0).U8(0).Str("Item[]").I32(2).U8(8).U8(8);
    b.U8(9).I32(4).I32(2).I32(2);
    // Record 7 is the general array: shape 0 (single), rank 1, length 4, then the element kind
    // with its class and library.
    b.U8(7).I32(4).Mark("shape").U8(0).Mark("rank").I32(1).I32(4).U8(4).Str("Item").I32(2);
    // Two references fill the first two slots. Record 13 is a run of nulls with a one-byte count,
    // here for the two spare ones.
    b.U8(9).I32(5).U8(9).I32(6).Mark("nullRun").U8(13).U8(2);
    b.U8(5).I32(5).Str("Item").Names({"id", "kind"}).U8(0).U8(4).U8(8).Str("Kind").I32(2).I32(2);
    b.I32(1);
    // The enum is a class record with the single member value__, written where the item's value
    // belongs. Its id is negative, unlike those of the objects that are referred to.
    b.U8(5).I32(-7).Str("Kind").Names({"value__"}).U8(0).U8(8).I32(2);
    b.I32(2);
    // Record 1 reuses an earlier class description: object 6 has the members and types given for
    // object 5, so its values follow at once.
    b.U8(1).I32(6).Mark("item2Meta").I32(5);
    b.I32(2);
    // The second enum does the same with the description that came with id -7.
    b.U8(1).I32(-8).I32(-7);
    b.I32(0);
    b.U8(11);
    return b;
}

NrbfObjectPtr BagModel() {
    auto item = [](std::int32_t id, std::int32_t kind) {
        auto i = std::make_shared<NrbfObject>("Item", "Game");
        i->Add("id", id).Add("kind", NrbfMakeEnum("Kind", "Game", kind));
        return i;
    };
    NrbfObjectPtr list = NrbfMakeObjectList("Item", "Game", {item(1, 2), item(2, 0)});
    // Grows the backing array to four slots while the list still counts two items. The added
    // elements are null and come out as the run of two nulls.
    list->Get("_items").AsArray()->elements.resize(4);
    auto bag = std::make_shared<NrbfObject>("Bag", "Game");
    bag->Add("items", list);
    return bag;
}

// Objects Node{ object next } chained by forward references: node i refers to i + 1.
Bytes ChainStream(int count) {
    Builder b;
    // The library id lies far above the node ids, which run from 1 to count.
    b.Header(1).Library(1000000, "Game");
    for (int i = 1; i <= count; ++i) {
        if (i == 1) {
            // The first node carries the class description. Kind 2 is a plain object and needs no
            // extra type data.
            b.U8(5).I32(1).Str("Node").Names({"next"}).U8(2).I32(1000000);
        } else {
            b.U8(1).I32(i).I32(1);
        }
        // The last node holds a null (record 10) instead of a reference, which ends the chain.
        if (i < count) {
            b.U8(9).I32(i + 1);
        } else {
            b.U8(10);
        }
    }
    b.U8(11);
    return b.bytes;
}

NrbfReadResult Read(const Bytes& bytes) { return NrbfReader::Read(bytes); }

// Whatever a damaged stream reads as, the reader must stay in bounds, and what it
// accepts must write and read again.
void ExpectSurvives(const Bytes& bytes) {
    NrbfReadResult read = Read(bytes);
    if (!read.Ok()) {
        // A failed read must not hand out a half-built graph.
        EXPECT_TRUE(read.root.IsNull());
        return;
    }
    EXPECT_FALSE(read.root.IsNull());
    NrbfWriteResult written = NrbfWriter::Write(read.root);
    // The writer may refuse a graph that the reader took. What it does write has to be readable.
    if (written.Ok()) {
        NrbfReadResult again = Read(written.bytes);
        EXPECT_TRUE(again.Ok()) << again.error;
    }
}

}  // namespace

TEST(NrbfStream, HandAssembledClassWithListOfInt) {
    Bytes bytes = PlayerStream().bytes;
    NrbfReadResult read = Read(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    // The reader consumed the whole stream, up to and including the end record.
    EXPECT_EQ(read.bytesRead, bytes.size());
    NrbfObjectPtr player = read.RootObject();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->className, "Player");
    EXPECT_EQ(player->libraryName, "Game");
    EXPECT_EQ(player->GetInt("level"), 7);
    EXPECT_EQ(player->GetString("name"), "Ana");
    ASSERT_TRUE(player->GetObject("scores"));
    EXPECT_EQ(player->GetObject("scores")->className, kListOfInt);
    std::vector<NrbfValue> scores = player->GetItems("scores");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(*scores[2].As<std::int32_t>(), 30);

    // Built with the model's helpers, the writer gives the very same bytes.
    EXPECT_EQ(NrbfWriter::Write(PlayerModel()).bytes, bytes);
}

TEST(NrbfStream, HandAssembledListOfRecordsWithForwardReferencesAndEnums) {
    Bytes bytes = BagStream().bytes;
    NrbfReadResult read = Read(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    std::vector<NrbfObjectPtr> items = read.RootObject()->GetObjectList("items");
    // Two items come back although the array has four slots; its full size is checked separately
    // below.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetInt("id"), 1);
    EXPECT_EQ(items[0]->GetEnum("kind"), 2);
    EXPECT_EQ(items[1]->GetInt("id"), 2);
    // With -1 as the fallback, a kind of 0 that was really read differs from one that could not be
    // found.
    EXPECT_EQ(items[1]->GetEnum("kind", -1), 0);
    EXPECT_EQ(read.RootObject()->GetObject("items")->Get("_items").AsArray()->elements.size(), 4u);

    EXPECT_EQ(NrbfWriter::Write(BagModel()).bytes, bytes);
}

TEST(NrbfStream, LongNullRunsAndChainsOfForwardReferences) {
    Builder runs;
    // An array of 1000 (record 16) filled by a run of 999 nulls and one string. Record 14 is the
    // run with a four-byte count, needed because 999 does not fit the one-byte form.
    runs.Header(1).U8(16).I32(1).I32(1000).U8(14).I32(999).U8(6).I32(2).Str("last").U8(11);
    NrbfReadResult read = Read(runs.bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    NrbfArrayPtr array = read.root.AsArray();
    ASSERT_TRUE(array);
    ASSERT_EQ(array->elements.size(), 1000u);
    EXPECT_TRUE(array->elements[998].IsNull());
    EXPECT_EQ(*array->elements[999].AsString(), "last");

    read = Read(ChainStream(200));
    ASSERT_TRUE(read.Ok()) << read.error;
    int length = 0;
    // Walks the links until a node has no next object, which shows that each forward reference led
    // to a node.
    for (NrbfObjectPtr node = read.RootObject(); node; node = node->GetObject("next")) ++length;
    EXPECT_EQ(length, 200);
}

TEST(NrbfStream, CorruptionsAreReportedWithWhatWasWrong) {
    // The patch overwrites bytes at the mark plus the shift. A shift of 1 on a reference skips its
    // record byte and hits the low byte of the id: {4} at itemsRef makes the list's array point
    // back at the list, hence the cycle. The five-byte patches at nameString cover its length,
    // "Ana" and the record byte after it.
    struct Case {
        const char* stream;  // "player" or "bag"
        const char* mark;
        std::size_t shift;
        Bytes patch;
        std::string fragment;
    } cases[] = {
        {"player", "header", 0, {5}, "offset 0: no stream header"},
        {"player", "major", 0, {2}, "unsupported format version 2.0"},
        {"player", "rootId", 0, {42}, "root object id 42 is not defined"},
        {"player", "listRecord", 0, {0x63}, "unknown record type 99"},
        {"player", "listRecord", 0, {0x15}, "remoting call records are not supported"},
        {"player", "listRecord", 0, {0}, "second stream header"},
        {"player", "scoresRef", 0, {11}, "record type 11 where a value belongs"},
        {"player", "playerCount", 0, {0xFF, 0xFF, 0xFF, 0xFF}, "negative member count -1"},
        {"player", "playerCount", 0, {0xFF, 0xFF, 0xFF, 0x7F}, ""},  // names run on into the types: any error
        {"player", "levelBinType", 0, {8}, "bad member type 8"},
        {"player", "levelPrim", 0, {4}, "bad primitive type 4"},
        {"player", "levelPrim", 0, {18}, "bad primitive type 18"},
        {"player", "arrayPrim", 0, {17}, "bad primitive type 17"},
        {"player", "playerLib", 0, {9}, "unknown library id 9"},
        {"player", "nameId", 0, {1}, "object id 1 defined twice"},
        {"player", "nameId", 0, {0}, "object id 0"},
        {"player", "nameString", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "string of 2147483647 bytes runs past the end"},
        {"player", "nameString", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "bad string length"},
        {"player", "scoresRef", 1, {99}, "reference to undefined object id 99"},
        {"player", "itemsRef", 1, {4}, "object id 4 is part of a reference cycle"},
        {"player", "arrayLength", 0, {0xFF, 0xFF, 0xFF, 0xFF}, "negative array length"},
        {"player", "arrayLength", 0, {4}, "array of 4 elements runs past the end"},
        {"player", "arrayLength", 0, {0xFF, 0xFF, 0xFF, 0x7F}, "larger than allowed"},
        {"bag", "item2Meta", 0, {77}, "class of unknown object id 77"},
        {"bag", "nullRun", 1, {3}, "run of nulls runs past the end of the array"},
        {"bag", "nullRun", 1, {0}, "bad null count 0"},
        {"bag", "shape", 0, {9}, "bad array shape 9"},
        {"bag", "rank", 0, {2}, "bad array rank 2"},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so damage does not add up.
        Builder b = std::string(c.stream) == "bag" ? BagStream() : PlayerStream();
        std::size_t at = b.marks.at(c.mark) + c.shift;
        // Overwrites in place and keeps the length, so the fields after the patch stay where they
        // were.
        std::copy(c.patch.begin(), c.patch.end(), b.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        NrbfReadResult read = Read(b.bytes);
        EXPECT_FALSE(read.Ok()) << c.mark << " " << c.fragment;
        EXPECT_NE(read.error.find(c.fragment), std::string::npos) << read.error;
        EXPECT_TRUE(read.root.IsNull());
    }
}

// Broken UTF-8 reads as U+FFFD per maximal broken sequence, as .NET reads it, in
// values and in names alike: one such string costs nothing else of the stream.
TEST(NrbfStream, BrokenUtf8ReadsAsTheReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        Bytes patch;  // over "Ana"
        std::string name;
    } cases[] = {
        {{0xC3}, "A" + r + "a"},
        {{0xFF, 0xFE}, "A" + r + r},
        {{0xE2, 0x82}, "A" + r},
        {{0xED, 0xA0, 0x80}, r + r + r},  // a surrogate has no UTF-8 form
    };
    for (const auto& c : cases) {
        Builder b = PlayerStream();
        // Skips the length byte, which stays 3. A three-byte patch replaces all of "Ana"; a
        // shorter one starts at the "n" and leaves the "A". So {C3} gives A, C3, a: the lone lead
        // byte becomes one U+FFFD and the "a" survives.
        std::size_t at = b.marks.at("nameString") + 1 + (c.patch.size() == 3 ? 0 : 1);
        std::copy(c.patch.begin(), c.patch.end(), b.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        NrbfReadResult read = Read(b.bytes);
        ASSERT_TRUE(read.Ok()) << read.error;
        EXPECT_EQ(read.RootObject()->GetString("name"), c.name);
        EXPECT_EQ(read.RootObject()->GetInt("level"), 7) << "the rest as it was";
    }
    Builder b = PlayerStream();
    // Past the four bytes of the count and the length byte of the first name lies its "l".
    b.bytes[b.marks.at("playerCount") + 5] = 0xFF;  // "level", the first member's name
    NrbfReadResult read = Read(b.bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_TRUE(read.RootObject()->Find(r + "evel"));
}

TEST(NrbfStream, BoundsOnSizeAndDepth) {
    // A run of nulls costs five bytes whatever it says.
    Builder huge;
    // Claims 2^31 - 1 elements and covers them with one run, so the stream is complete in form and
    // must be refused for its size.
    huge.Header(1).U8(16).I32(1).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).U8(11);
    EXPECT_NE(Read(huge.bytes).error.find("larger than allowed"), std::string::npos);

    NrbfReadOptions small;
    small.maxElements = 999;
    Builder runs;
    // 1000 elements are one over the limit of 999. The same bytes pass with the default options,
    // so the limit alone causes the failure.
    runs.Header(1).U8(16).I32(1).I32(1000).U8(14).I32(1000).U8(11);
    EXPECT_FALSE(NrbfReader::Read(runs.bytes, small).Ok());
    EXPECT_TRUE(Read(runs.bytes).Ok());

    // 600 links exceed the default depth of 512, and raising maxDepth lets the same chain through.
    EXPECT_NE(Read(ChainStream(600)).error.find("nested deeper than 512"), std::string::npos);
    NrbfReadOptions deep;
    deep.maxDepth = 1000;
    EXPECT_TRUE(NrbfReader::Read(ChainStream(600), deep).Ok());

    // Structs nested in place beyond any real depth.
    Builder nested;
    nested.Header(1).Library(2, "Game");
    // S has one member, itself of class S, so each value opens the next inside it without a
    // reference.
    nested.U8(5).I32(1).Str("S").Names({"inner"}).U8(4).Str("S").I32(2).I32(2);
    // A hundred levels would pass the limit of 512 on reference depth; values nested in place have
    // a tighter limit and their own message.
    for (int i = 0; i < 100; ++i) nested.U8(1).I32(-10 - i).I32(1);
    nested.U8(10).U8(11);
    EXPECT_NE(Read(nested.bytes).error.find("values nested too deep"), std::string::npos);
}

TEST(NrbfStream, EveryTruncationFailsAndNoDamageCrashes) {
    std::vector<Bytes> streams = {PlayerStream().bytes, BagStream().bytes};
    for (const Bytes& full : streams) {
        // Covers the empty stream up to the one that lacks just the end record.
        for (std::size_t n = 0; n < full.size(); ++n) {
            NrbfReadResult read = Read(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_FALSE(read.Ok()) << "prefix " << n;
        }
        for (std::size_t at = 0; at < full.size(); ++at) {
            // Per byte: zero, all bits set, the lowest bit flipped, the highest bit flipped, and
            // one more (0xFF wraps to 0). Some of these still give a valid stream, such as another
            // level number, so the check is for survival and not for failure.
            for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{0xFF}, std::uint8_t(full[at] ^ 0x01),
                                   std::uint8_t(full[at] ^ 0x80), std::uint8_t(full[at] + 1)}) {
                Bytes damaged = full;
                damaged[at] = v;
                ExpectSurvives(damaged);
            }
        }
    }

    // A fixed seed makes each run produce the same damage, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = streams[static_cast<std::size_t>(round) % streams.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % damaged.size();
            // Overwrites, removes or inserts a byte. The last two shift what follows, so lengths
            // and ids are read from the wrong places.
            switch (random() % 3) {
                case 0: damaged[at] = static_cast<std::uint8_t>(random()); break;
                case 1: damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at)); break;
                default:
                    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
            }
            // The next edit would take the remainder by a size of zero.
            if (damaged.empty()) break;
        }
        ExpectSurvives(damaged);
    }
}

TEST(NrbfStream, ArrayLengthsAreCheckedBeforeTheyAreMultiplied) {
    // Three lengths near the int limit multiply past 64 bits: the array must be
    // refused, never taken as one of some wrapped size.
    Builder grid;
    // Shape 2 is a rectangular array, here with three dimensions.
    grid.Header(1).U8(7).I32(1).U8(2).I32(3);
    for (int i = 0; i < 3; ++i) grid.I32(0x7FFFFFFF);
    grid.U8(2).U8(11);
    NrbfReadResult read = Read(grid.bytes);
    EXPECT_FALSE(read.Ok());
    EXPECT_NE(read.error.find("larger than allowed"), std::string::npos) << read.error;

    // A grid within the budget reads with every cell.
    Builder small;
    // Lengths 3 and 4 make 12 Int32 cells, stored as bare values after the element type.
    small.Header(1).U8(7).I32(1).U8(2).I32(2).I32(3).I32(4).U8(0).U8(8);
    for (int i = 0; i < 12; ++i) small.I32(i);
    small.U8(11);
    read = Read(small.bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.root.AsArray()->elements.size(), 12u);
    EXPECT_EQ(read.root.AsArray()->lengths, (std::vector<std::int32_t>{3, 4}));
}

// A few bytes must not grow into a large graph: null runs, class references and
// string references are all counted at every place they fill.
TEST(NrbfStream, WhatAStreamExpandsToIsBounded) {
    // The stream is 32 bytes long whatever n is, so the size of the input says nothing about what
    // it expands to.
    auto nullRun = [](std::int32_t n) {
        Builder b;
        b.Header(1).U8(16).I32(1).I32(n).U8(14).I32(n).U8(11);
        return b.bytes;
    };
    EXPECT_TRUE(Read(nullRun(100000)).Ok());
    EXPECT_NE(Read(nullRun(1000000)).error.find("larger than allowed"), std::string::npos);

    // One 4 KB string referenced from every slot of an array.
    auto sharedText = [](std::int32_t refs) {
        Builder b;
        // Record 17 is an array of strings. Its first slot defines the text as object 2 and the
        // others refer to it at five bytes each.
        b.Header(1).U8(17).I32(1).I32(refs + 1).U8(6).I32(2).Str(std::string(4096, 'x'));
        for (std::int32_t i = 0; i < refs; ++i) b.U8(9).I32(2);
        b.U8(11);
        return b.bytes;
    };
    EXPECT_TRUE(Read(sharedText(100)).Ok());
    // About 29 KB of input stands for 5001 strings of 4096 bytes, some 20 MB if each place is
    // counted.
    NrbfReadResult read = Read(sharedText(5000));
    EXPECT_FALSE(read.Ok());
    EXPECT_NE(read.error.find("expands to more than"), std::string::npos) << read.error;

    // A class of a thousand members, then objects that name it in fourteen bytes each.
    auto manyObjects = [](std::int32_t objects) {
        Builder b;
        b.Header(1).Library(2, "Game").U8(16).I32(1).I32(objects);
        std::vector<std::string> names;
        for (int i = 0; i < 1000; ++i) names.push_back("m" + std::to_string(i));
        // Record 3 lists member names without types, so one run of 1000 nulls can fill the members
        // of an object.
        b.U8(3).I32(3).Str("Wide").Names(names).I32(2).U8(14).I32(1000);
        // Record byte, id and class id take nine bytes and the null run five, yet each object adds
        // 1000 members: 20 objects make 20000, 300 make 300000.
        for (std::int32_t i = 1; i < objects; ++i) b.U8(1).I32(3 + i).I32(3).U8(14).I32(1000);
        b.U8(11);
        return b.bytes;
    };
    EXPECT_TRUE(Read(manyObjects(20)).Ok());
    EXPECT_NE(Read(manyObjects(300)).error.find("larger than allowed"), std::string::npos);
}
