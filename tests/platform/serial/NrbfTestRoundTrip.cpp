/*
 * Builds NRBF object graphs in memory, writes them with NrbfWriter, reads the bytes back with
 * NrbfReader and checks that the result matches. MakeSample supplies the main graph and ReadBack
 * does the write and the read, with expectations on both steps. Diff then walks the original and
 * the copy side by side and names the first place where they part. It looks at content and not at
 * sharing, so a separate test compares pointers. The later tests cover graphs the writer must
 * refuse, the depth limit for value types held in place, and strings that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/serial/Json.h"
#include "platform/serial/NrbfModel.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"

using namespace platform;

namespace {

const std::string kLib = "ZqGame, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// First difference between two graphs, or "" when they are alike.
std::string Diff(const NrbfValue& a, const NrbfValue& b, const std::string& path);

std::string DiffType(const NrbfMemberType& a, const NrbfMemberType& b, const std::string& path) {
    if (a == b) return "";
    return path + ": type " + NrbfTypeName(a) + " vs " + NrbfTypeName(b);
}

std::string Diff(const NrbfValue& a, const NrbfValue& b, const std::string& path) {
    // Everything below relies on both values holding the same alternative: if the kinds differed,
    // std::get would throw and b.AsString() would have no string to point at.
    if (a.data.index() != b.data.index()) return path + ": kinds differ";
    // Text is compared by content, so two separate copies of one string count as alike. A mismatch
    // inside an array is reported as, for example, "root.boxes[5]: top_basic".
    if (const std::string* s = a.AsString()) return *s == *b.AsString() ? "" : path + ": " + *s;
    if (NrbfObjectPtr x = a.AsObject()) {
        NrbfObjectPtr y = b.AsObject();
        // The member counts must agree before the loop, which indexes y's members by x's
        // positions. Members are matched by position, so the same names in another order are a
        // difference.
        if (x->className != y->className || x->libraryName != y->libraryName || x->valueType != y->valueType ||
            x->members.size() != y->members.size()) {
            return path + ": class " + x->className + " vs " + y->className;
        }
        for (std::size_t i = 0; i < x->members.size(); ++i) {
            std::string at = path + "." + x->members[i].name;
            if (x->members[i].name != y->members[i].name) return at + ": name";
            std::string d = DiffType(x->members[i].type, y->members[i].type, at);
            // The value is descended into only when the declared types agree. The recursion keeps
            // no record of visited objects, so it needs a graph without cycles, and it walks a
            // shared object again at each place that holds it.
            if (d.empty()) d = Diff(x->members[i].value, y->members[i].value, at);
            if (!d.empty()) return d;
        }
        return "";
    }
    if (NrbfArrayPtr x = a.AsArray()) {
        NrbfArrayPtr y = b.AsArray();
        std::string d = DiffType(x->elementType, y->elementType, path + "[]");
        if (!d.empty()) return d;
        // The lengths are compared as well as the flat element list, since a 2 by 3 grid and a 3
        // by 2 grid both hold six elements.
        if (x->shape != y->shape || x->lengths != y->lengths || x->lowerBounds != y->lowerBounds ||
            x->elements.size() != y->elements.size()) {
            return path + ": array shape";
        }
        for (std::size_t i = 0; i < x->elements.size(); ++i) {
            d = Diff(x->elements[i], y->elements[i], path + "[" + std::to_string(i) + "]");
            if (!d.empty()) return d;
        }
        return "";
    }
    bool same = std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            const T& w = std::get<T>(b.data);
            if constexpr (std::is_floating_point_v<T>) {
                // Comparing the bytes lets a NaN match the same NaN and tells -0.0 from 0.0; ==
                // would do the opposite in both cases.
                return std::memcmp(&v, &w, sizeof v) == 0;
            } else if constexpr (std::is_same_v<T, NrbfString> || std::is_same_v<T, NrbfObjectPtr> ||
                                 std::is_same_v<T, NrbfArrayPtr>) {
                return true;
            } else {
                return v == w;
            }
        },
        a.data);
    return same ? "" : path + ": primitive values differ";
}

// The active flag follows from the amount: MakeItem(0, 2) gives an active item and MakeItem(1, 0)
// an inactive one.
NrbfObjectPtr MakeItem(std::int32_t kind, std::int32_t amount) {
    auto item = std::make_shared<NrbfObject>("PowerItem", kLib);
    item->Add("kind", NrbfMakeEnum("PowerKind", kLib, kind));
    item->Add("amount", amount);
    item->Add("active", amount > 0);
    return item;
}

struct SampleGraph {
    NrbfObjectPtr root;
    NrbfString shared;
};

// A save-like tree touching every kind of value the codec handles.
SampleGraph MakeSample() {
    auto profile = std::make_shared<NrbfObject>("Profile", kLib);
    // The braces fix the width of each value, because the stored alternative decides which
    // primitive it counts as. Several values would not survive a wrong type: 1 << 40 needs more
    // than 32 bits, 60000 is past the Int16 limit and 4000000000 past the Int32 one.
    profile->Add("level", std::int32_t{-12})
        .Add("coins", std::int64_t{1} << 40)
        .Add("speed", 1.25f)
        .Add("ratio", -0.1)
        .Add("hidden", true)
        .AddString("name", "Zoë")
        .AddString("mail", std::nullopt)
        .Add("since", NrbfDateTime{637000000000000000, 1})
        .Add("played", NrbfTimeSpan{-36000000000})
        .Add("grade", NrbfChar{u'é'})
        .Add("price", NrbfDecimal{"12.50"})
        .Add("b", std::uint8_t{250})
        .Add("sb", std::int8_t{-5})
        .Add("s16", std::int16_t{-30000})
        .Add("u16", std::uint16_t{60000})
        .Add("u32", std::uint32_t{4000000000u})
        .Add("u64", std::numeric_limits<std::uint64_t>::max());

    // One string object goes into equipped, first and boxes, so that the sharing test can check
    // that a single object comes back for all three.
    NrbfString shared = std::make_shared<const std::string>("top_basic");
    // With the slots filled below, the nulls form a run of 1 at index 0, of 3 at indexes 2 to 4,
    // and of 392 at 7 to 398, which is too long for a one-byte count.
    std::vector<NrbfValue> boxes(400);  // runs of nulls of every length class
    boxes[1] = std::int32_t{7};
    boxes[5] = shared;
    boxes[6] = 2.5;
    boxes[399] = profile;

    auto root = std::make_shared<NrbfObject>("SaveRoot", kLib);
    // The same pointer goes in under two names here and a third time as boxes[399], so the profile
    // must be written once and referred to elsewhere.
    root->Add("profile", profile)
        .Add("again", profile)
        .Add("owned", NrbfMakeStringList({"a", "", "hat"}))
        .Add("none", NrbfMakeStringList({}))
        .Add("levels", NrbfMakeList(NrbfMemberType::Primitive(NrbfPrimitive::Int32),
                                    {std::int32_t{3}, std::int32_t{-1}}))
        .Add("items", NrbfMakeObjectList("PowerItem", kLib, {MakeItem(0, 2), MakeItem(1, 0), nullptr}))
        .Add("equipped", NrbfMakeArray(NrbfMemberType::String(), {shared, NrbfValue(), "feet"}))
        .Add("first", shared)
        .Add("bytes", NrbfMakeArray(NrbfMemberType::Primitive(NrbfPrimitive::Byte),
                                    {std::uint8_t{0}, std::uint8_t{255}}))
        .Add("boxes", NrbfMakeArray(NrbfMemberType::Object(), boxes))
        .Add("missing", NrbfMemberType::Class("Profile", kLib), nullptr);
    return {root, shared};
}

// The expectations are the non-fatal kind because gtest's ASSERT macros need a function that
// returns void. A test therefore goes on after a failure here, and a caller that dereferences the
// root has to check it itself. Comparing bytesRead with the size shows that the reader consumed
// the whole stream.
NrbfReadResult ReadBack(const NrbfValue& root) {
    NrbfWriteResult written = NrbfWriter::Write(root);
    EXPECT_TRUE(written.Ok()) << written.error;
    NrbfReadResult read = NrbfReader::Read(written.bytes);
    EXPECT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.bytesRead, written.bytes.size());
    return read;
}

}  // namespace

TEST(NrbfRoundTrip, GraphComesBackAlikeAndRewritesToTheSameBytes) {
    SampleGraph sample = MakeSample();
    NrbfReadResult read = ReadBack(sample.root);
    ASSERT_TRUE(read.RootObject());
    EXPECT_EQ(Diff(sample.root, read.root, "root"), "");

    // Ids, class records reused for later instances and null runs come out the same.
    EXPECT_EQ(NrbfWriter::Write(read.root).bytes, NrbfWriter::Write(sample.root).bytes);
}

TEST(NrbfRoundTrip, SharedStringsAndObjectsStayShared) {
    NrbfObjectPtr root = ReadBack(MakeSample().root).RootObject();
    ASSERT_TRUE(root);
    // Shared pointers compare by address, so this holds only if both members lead to one object
    // and not to two equal ones.
    EXPECT_EQ(root->GetObject("profile"), root->GetObject("again"));
    const NrbfString* first = root->Get("first").As<NrbfString>();
    ASSERT_TRUE(first);
    NrbfArrayPtr equipped = root->Get("equipped").AsArray();
    NrbfArrayPtr boxes = root->Get("boxes").AsArray();
    ASSERT_TRUE(equipped && boxes);
    // As<NrbfString>() points at the stored shared pointer, so once dereferenced the two sides are
    // compared by address and not by text.
    EXPECT_EQ(*equipped->elements[0].As<NrbfString>(), *first);
    EXPECT_EQ(*boxes->elements[5].As<NrbfString>(), *first);
    EXPECT_EQ(boxes->elements[399].AsObject(), root->GetObject("profile"));

    // Two equal strings that are not one value stay two.
    auto twins = std::make_shared<NrbfObject>("Twins", kLib);
    twins->Add("a", "same").Add("b", "same");
    NrbfObjectPtr back = ReadBack(twins).RootObject();
    EXPECT_NE(back->Get("a").As<NrbfString>()->get(), back->Get("b").As<NrbfString>()->get());
}

TEST(NrbfRoundTrip, ListsOfRecordsKeepOrderNullsAndEnums) {
    NrbfObjectPtr root = ReadBack(MakeSample().root).RootObject();
    ASSERT_TRUE(root);
    std::vector<NrbfObjectPtr> items = root->GetObjectList("items");
    ASSERT_EQ(items.size(), 3u);
    // The fallback of -1 is not a kind used in the sample, so a missing enum cannot pass for kind
    // 0.
    EXPECT_EQ(items[0]->GetEnum("kind", -1), 0);
    EXPECT_EQ(items[1]->GetEnum("kind", -1), 1);
    EXPECT_EQ(items[0]->GetInt("amount"), 2);
    EXPECT_TRUE(items[0]->GetBool("active"));
    EXPECT_FALSE(items[2]);
    // An enum is held as an object of its own with valueType set, which is why GetObject can reach
    // it.
    EXPECT_TRUE(items[0]->GetObject("kind")->valueType);
    EXPECT_EQ(root->GetStringList("owned"), (std::vector<std::string>{"a", "", "hat"}));
    EXPECT_TRUE(root->GetStringList("none").empty());
}

TEST(NrbfRoundTrip, OtherRootsAndArrayShapes) {
    auto grid = NrbfMakeArray(NrbfMemberType::Primitive(NrbfPrimitive::Int16),
                              {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}, std::int16_t{4},
                               std::int16_t{5}, std::int16_t{6}});
    // Six elements fill 2 rows of 3. There is one lower bound per dimension, so the rows are
    // numbered 1 to 2 and the columns -1 to 1.
    grid->shape = NrbfArrayShape::RectangularOffset;
    grid->lengths = {2, 3};
    grid->lowerBounds = {1, -1};
    auto jagged = NrbfMakeArray(NrbfMemberType::PrimitiveArray(NrbfPrimitive::Double),
                                {NrbfMakeArray(NrbfMemberType::Primitive(NrbfPrimitive::Double), {1.0}), nullptr});
    jagged->shape = NrbfArrayShape::Jagged;
    auto cells = NrbfMakeArray(NrbfMemberType::Class("Cell", kLib), {NrbfMakeEnum("Cell", kLib, 4), nullptr});
    auto holder = std::make_shared<NrbfObject>("Holder", kLib);
    holder->Add("grid", grid).Add("jagged", jagged).Add("cells", cells);

    // An object, an array and a string can each be the root; the next test has a null and a bare
    // Int32 refused.
    for (const NrbfValue& root : {NrbfValue(holder), NrbfValue(cells), NrbfValue("just text")}) {
        NrbfReadResult read = ReadBack(root);
        EXPECT_EQ(Diff(root, read.root, "root"), "");
    }
}

TEST(NrbfRoundTrip, WriterRefusesGraphsItCannotWriteTruthfully) {
    auto wrongPrimitive = std::make_shared<NrbfObject>("Bad", kLib);
    // The number 1 would fit, but an Int64 under a declared Int32 is refused and not narrowed.
    wrongPrimitive->Add("level", NrbfMemberType::Primitive(NrbfPrimitive::Int32), std::int64_t{1});
    auto nullPrimitive = std::make_shared<NrbfObject>("Bad", kLib);
    nullPrimitive->Add("flag", NrbfMemberType::Primitive(NrbfPrimitive::Boolean), nullptr);
    auto notString = std::make_shared<NrbfObject>("Bad", kLib);
    notString->Add("name", NrbfMemberType::String(), std::int32_t{3});
    auto noLibrary = std::make_shared<NrbfObject>("Bad", kLib);
    // The value is null, yet the declared type alone is enough for a refusal, since a class type
    // has to name its library.
    noLibrary->Add("other", NrbfMemberType::Class("Other", ""), nullptr);
    auto badName = std::make_shared<NrbfObject>("Bad", kLib);
    // The byte C3 opens a two-byte sequence that the letter m cannot continue. In a member name
    // this is an error, while in a string value the broken part is replaced, as the last test
    // shows.
    badName->Add("na\xC3me", std::string("ok"));
    auto badArray = std::make_shared<NrbfObject>("Bad", kLib);
    badArray->Add("ids", NrbfMakeArray(NrbfMemberType::Primitive(NrbfPrimitive::Int32), {std::int32_t{1}, 2.0}));
    auto badGrid = NrbfMakeArray(NrbfMemberType::Object(), {nullptr, nullptr, nullptr});
    badGrid->shape = NrbfArrayShape::Rectangular;
    // These lengths call for 2 * 2 = 4 cells, but the array holds three elements.
    badGrid->lengths = {2, 2};
    // A value type that holds itself would be written in place for ever.
    auto loop = std::make_shared<NrbfObject>("Loop", kLib);
    loop->valueType = true;
    loop->Add("self", loop);

    struct Case {
        NrbfValue root;
        std::string fragment;
    } cases[] = {
        {wrongPrimitive, "Bad.level: value is not a System.Int32"},
        {nullPrimitive, "Bad.flag: value is not a System.Boolean"},
        {notString, "Bad.name: value is not a string"},
        {noLibrary, "Bad.other: class type without a library"},
        {badName, "text is not UTF-8"},
        {badArray, "element is not a System.Int32"},
        {badGrid, "lengths do not match"},
        {loop, "nested too deep"},
        {NrbfValue(), "root must be"},
        {std::int32_t{4}, "root must be"},
    };
    for (const Case& c : cases) {
        NrbfWriteResult result = NrbfWriter::Write(c.root);
        EXPECT_FALSE(result.Ok()) << c.fragment;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
        // A refused graph must leave no partial stream behind.
        EXPECT_TRUE(result.bytes.empty());
    }
    loop->members.clear();  // let the test's own cycle go
}

TEST(NrbfRoundTrip, ValueTypesNestAsDeepAsTheReaderAccepts) {
    // The top box is an ordinary object and the boxes below it are value types, so they nest in
    // place. The innermost gets a null member of the same name, which gives every box one member
    // called inner. A depth of 60 passes and 100 is refused, so the limit lies between them.
    auto build = [](int depth) {
        auto top = std::make_shared<NrbfObject>("Box", kLib);
        NrbfObjectPtr at = top;
        for (int i = 0; i < depth; ++i) {
            auto inner = std::make_shared<NrbfObject>("Box", kLib);
            inner->valueType = true;
            at->Add("inner", inner);
            at = inner;
        }
        at->Add("inner", NrbfMemberType::Class("Box", kLib), nullptr);
        return top;
    };
    NrbfReadResult read = ReadBack(build(60));
    EXPECT_TRUE(read.Ok());
    EXPECT_NE(NrbfWriter::Write(build(100)).error.find("nested too deep"), std::string::npos);
}

// A string value that is not UTF-8 (a name from elsewhere) is written with its broken
// parts replaced, just as the JSON writer replaces them, and the rest of the graph
// goes out with it.
TEST(NrbfRoundTrip, BrokenTextIsReplacedAsTheJsonFormReplacesIt) {
    // A hex escape in C++ swallows every hex digit that follows it, so the plain character after
    // each one here is not a hex digit, such as the bracket, z or x. A new case needs the same
    // care or a split literal.
    const std::string broken[] = {
        "Ana\xC3(",           // a lead byte cut short
        "\xFF\xFEzq",          // bytes that never start a sequence
        "\xE2\x82",            // a sequence cut by the end
        "\xED\xA0\x80x",       // a surrogate
        "\xF0\x9F\x98",        // four bytes, one missing
        "\xC0\xAF",            // an overlong slash
        "ok \xE2\x82\xAC ok",   // well formed: kept as it is
    };
    for (const std::string& text : broken) {
        auto record = std::make_shared<NrbfObject>("Profile", kLib);
        record->Add("name", text).Add("coins", std::int32_t{12});
        record->Add("names", NrbfMakeStringList({"first", text}));
        NrbfWriteResult written = NrbfWriter::Write(record);
        ASSERT_TRUE(written.Ok()) << written.error;
        NrbfReadResult read = NrbfReader::Read(written.bytes);
        ASSERT_TRUE(read.Ok()) << read.error;
        // The expected text is not spelled out: it is taken from a trip through the JSON writer
        // and parser, so this test fails if the two formats come to replace broken bytes
        // differently.
        std::string expected = ParseJson(JsonCompact(Json(text)))->get<std::string>();
        EXPECT_EQ(read.RootObject()->GetString("name"), expected);
        EXPECT_EQ(read.RootObject()->GetStringList("names"), (std::vector<std::string>{"first", expected}));
        EXPECT_EQ(read.RootObject()->GetInt("coins"), 12);
    }
}
