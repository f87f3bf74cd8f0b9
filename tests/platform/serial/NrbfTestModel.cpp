/*
 * Checks the in-memory object model: how typed getters treat a value of another type, which member
 * type Add derives from a value, and how lists are read. Objects and arrays are held through
 * shared pointers, so a test can alter a nested list and see the change through its holder.
 * Reading never fails: a missing or unsuitable member gives the fallback or an empty result.
 */
#include <gtest/gtest.h>

#include "platform/serial/NrbfModel.h"

using namespace platform;

namespace {

// Builds one object with a member for each kind of value the getters are tried on. Add returns the
// record, which allows the chain, and AddString takes an optional so that a null string can be
// stored.
NrbfObjectPtr MakeRecord() {
    auto record = std::make_shared<NrbfObject>("Record", "Lib");
    record->Add("i32", std::int32_t{-7})
        .Add("i16", std::int16_t{-3})
        .Add("u8", std::uint8_t{200})
        .Add("i64", std::int64_t{1} << 40)
        .Add("u32", std::uint32_t{4000000000u})
        .Add("f", 0.5f)
        .Add("d", 0.25)
        .Add("yes", true)
        .Add("text", "hello")
        .AddString("absent", std::nullopt)
        .Add("when", NrbfDateTime{42, 2})
        .Add("kind", NrbfMakeEnum("Kind", "Lib", 3))
        .Add("child", std::make_shared<NrbfObject>("Child", "Lib"));
    return record;
}

}  // namespace

TEST(NrbfModel, TypedGettersTakeTheirFallbackUnlessTheValueFitsLosslessly) {
    NrbfObjectPtr r = MakeRecord();
    EXPECT_EQ(r->GetInt("i32", 9), -7);
    // Smaller integers widen: every 16-bit or unsigned 8-bit value fits an int, so the stored
    // value wins over the fallback.
    EXPECT_EQ(r->GetInt("i16", 9), -3);
    EXPECT_EQ(r->GetInt("u8", 9), 200);
    EXPECT_EQ(r->GetInt("i64", 9), 9);  // a long is not read as an int
    // The type's range decides: 4000000000 exceeds the int limit of 2147483647, while GetLong can
    // take any 32-bit unsigned value.
    EXPECT_EQ(r->GetInt("u32", 9), 9);
    EXPECT_EQ(r->GetInt("text", 9), 9);
    EXPECT_EQ(r->GetInt("nothing", 9), 9);
    EXPECT_EQ(r->GetInt("nothing"), 0);
    EXPECT_EQ(r->GetLong("i64"), std::int64_t{1} << 40);
    EXPECT_EQ(r->GetLong("u32"), 4000000000);
    EXPECT_EQ(r->GetLong("i32"), -7);
    EXPECT_EQ(r->GetFloat("f"), 0.5f);
    EXPECT_EQ(r->GetFloat("d", 2), 2);  // a double may not fit a float
    EXPECT_EQ(r->GetDouble("d"), 0.25);
    EXPECT_EQ(r->GetDouble("f"), 0.5);
    // Integers are not turned into doubles, even where the value would fit; only a float widens.
    EXPECT_EQ(r->GetDouble("i32", 1.5), 1.5);
    EXPECT_TRUE(r->GetBool("yes"));
    EXPECT_TRUE(r->GetBool("i32", true));
    EXPECT_FALSE(r->GetBool("nothing"));
    EXPECT_EQ(r->GetString("text"), "hello");
    // A null string counts as no value, so the fallback is used although the member exists.
    EXPECT_EQ(r->GetString("absent", "dflt"), "dflt");
    EXPECT_EQ(r->GetString("i32"), "");
    EXPECT_EQ(r->GetDateTime("when"), (NrbfDateTime{42, 2}));
    EXPECT_FALSE(r->GetDateTime("i64"));
    EXPECT_EQ(r->GetEnum("kind"), 3);
    // A plain int is accepted as an enum value, but a text is not.
    EXPECT_EQ(r->GetEnum("i32"), -7);
    EXPECT_EQ(r->GetEnum("text", 5), 5);
    ASSERT_TRUE(r->GetObject("child"));
    EXPECT_EQ(r->GetObject("child")->className, "Child");
    EXPECT_FALSE(r->GetObject("absent"));
    EXPECT_FALSE(r->GetObject("text"));
}

TEST(NrbfModel, AddInfersMemberTypes) {
    auto holder = std::make_shared<NrbfObject>("Holder", "Lib");
    holder->Add("n", std::int32_t{1})
        .Add("s", "x")
        .AddString("none", std::nullopt)
        .Add("obj", std::make_shared<NrbfObject>("Thing", "Lib"))
        .Add("sys", std::make_shared<NrbfObject>("System.Version", ""))
        .Add("ints", NrbfMakeArray(NrbfMemberType::Primitive(NrbfPrimitive::Int32), {}))
        .Add("strs", NrbfMakeStringArray({"a"}))
        .Add("objs", NrbfMakeArray(NrbfMemberType::Object(), {}))
        .Add("things", NrbfMakeArray(NrbfMemberType::Class("Thing", "Lib"), {}))
        .Add("list", NrbfMakeStringList({}))
        .Add("null", nullptr);
    // Listed in the order of the Add calls, since the loop below pairs them by index. An empty
    // library name makes a class a system class, an array of Thing gets the class name "Thing[]",
    // and a bare null can only be typed as Object. The null added by AddString keeps the String
    // type.
    std::vector<NrbfMemberType> want = {
        NrbfMemberType::Primitive(NrbfPrimitive::Int32),
        NrbfMemberType::String(),
        NrbfMemberType::String(),
        NrbfMemberType::Class("Thing", "Lib"),
        NrbfMemberType::SystemClass("System.Version"),
        NrbfMemberType::PrimitiveArray(NrbfPrimitive::Int32),
        NrbfMemberType::StringArray(),
        NrbfMemberType::ObjectArray(),
        NrbfMemberType::Class("Thing[]", "Lib"),
        NrbfMemberType::SystemClass(
            "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
            "PublicKeyToken=b77a5c561934e089]]"),
        NrbfMemberType::Object(),
    };
    ASSERT_EQ(holder->members.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(holder->members[i].type, want[i]) << holder->members[i].name;
    }
}

TEST(NrbfModel, ListItemsStopAtTheCountAndSurviveADamagedOne) {
    NrbfObjectPtr list = NrbfMakeObjectList("Thing", "Lib", {std::make_shared<NrbfObject>("Thing", "Lib"), nullptr});
    EXPECT_EQ(list->className, "System.Collections.Generic.List`1[[Thing, Lib]]");
    EXPECT_EQ(list->GetInt("_size"), 2);
    NrbfArrayPtr items = list->Get("_items").AsArray();
    // Leaves _size at 2 while the array holds 8 slots, so a reader that trusted the array length
    // would return six items too many.
    items->elements.resize(8);  // spare capacity, as a grown list has

    auto holder = std::make_shared<NrbfObject>("Holder", "Lib");
    holder->Add("things", list).Add("names", NrbfMakeStringList({"a", "b"})).Add("raw", NrbfMakeStringArray({"c"}));
    // Replaces "b" with null. It reads back as an empty string and is not skipped, so later items
    // would keep their positions.
    holder->Find("names")->value.AsObject()->Find("_items")->value.AsArray()->elements[1] = nullptr;

    std::vector<NrbfObjectPtr> things = holder->GetObjectList("things");
    ASSERT_EQ(things.size(), 2u);
    EXPECT_TRUE(things[0]);
    // A null within the count is kept as an empty pointer, so the indices still match the stored
    // list.
    EXPECT_FALSE(things[1]);
    EXPECT_EQ(holder->GetStringList("names"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(holder->GetStringList("raw"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(holder->GetItems("missing").empty());

    for (std::int32_t size : {-1, 9, 1000}) {
        // holder shares this list, so the new count shows through it at once. A negative count
        // yields no items, and 9 or 1000 is cut to the 8 elements there are.
        list->Find("_size")->value = size;
        EXPECT_EQ(holder->GetItems("things").size(), size < 0 ? 0u : 8u) << size;
    }
    // Not a list: an object that only looks like one.
    auto fake = std::make_shared<NrbfObject>("Fake", "Lib");
    // Has the same two members as a list, but its class name is not that of one, so its array is
    // not read.
    fake->Add("_items", NrbfMakeStringArray({"x"})).Add("_size", std::int32_t{1});
    EXPECT_TRUE(NrbfItems(fake).empty());
}
