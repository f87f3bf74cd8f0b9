/*
 * Checks how JSON text is read and printed: numbers come back bit for bit, members keep their
 * order, bad text gives an empty optional, and the typed readers fall back when a value does not
 * fit. Failures are reported along two routes. ParseJson writes to the log, where a LogCapture in
 * scope collects the entries, while TryParseJson hands its reason back in a string. The last tests
 * cover the limits on depth, length and number of values.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/serial/Json.h"

using namespace platform;

namespace {

// Compares the bytes because == is too loose here: it calls -0.0f and 0.0f equal, so a lost sign
// would go unnoticed.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(Json, FloatsPrintShortAndReadBackExactly) {
    // The list mixes the ends of the range, denormals, both zeros and values around 2^24, where
    // floats stop holding each integer.
    const float values[] = {0.1f,
                            0.2f,
                            0.3f,
                            1e-7f,
                            3.4e38f,
                            16777217.0f,
                            16777215.0f,
                            1.0f / 3,
                            2.5f,
                            123456.789f,
                            FLT_MAX,
                            FLT_MIN,
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            0.0f,
                            -1.17549435e-38f,
                            4.2949673e9f,
                            0.0009765625f,
                            7.0e-45f};
    for (float f : values) {
        std::string text = JsonCompact(JsonFloat(f));
        SCOPED_TRACE(text);
        std::optional<Json> back = ParseJson(text);
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameBits(back->get<float>(), f));
        // Shortest float digits; an integral value may gain ".0".
        std::string shortest = FloatToString(f, true);
        EXPECT_TRUE(text == shortest || text == shortest + ".0") << shortest;
    }
    EXPECT_EQ(JsonCompact(JsonFloat(0.1f)), "0.1");
    EXPECT_EQ(JsonCompact(JsonFloat(1e-7f)), "1e-07");
    EXPECT_EQ(JsonCompact(JsonFloat(3.4e38f)), "3.4e+38");
    // 2^24 + 1 has no float of its own: the literal is already 16777216 before JsonFloat sees it.
    // The ".0" keeps the text recognisable as a floating-point number.
    EXPECT_EQ(JsonCompact(JsonFloat(16777217.0f)), "16777216.0");
    // A plain float widened to double would print all its binary digits.
    EXPECT_EQ(JsonCompact(Json(static_cast<double>(0.1f))), "0.10000000149011612");
    // JSON has no spelling for NaN, so it prints as null and does not read back as a number.
    EXPECT_EQ(JsonCompact(JsonFloat(std::numeric_limits<float>::quiet_NaN())), "null");
}

TEST(Json, DoublesReadBackExactly) {
    // 5e-324 is the smallest denormal, and 9007199254740993 is 2^53 + 1, which the literal itself
    // rounds to 2^53.
    const double values[] = {
        0.1,     0.1 + 0.2,          1e-300, DBL_MAX, DBL_MIN, 5e-324, -0.0, 9007199254740993.0,
        1.0 / 3, 123456789.123456789};
    for (double d : values) {
        // Wrapped in an object and pretty-printed, so this covers the indented form where the
        // float test covers the compact one.
        std::string text = JsonPretty(Json{{"t", d}});
        std::optional<Json> back = ParseJson(text);
        ASSERT_TRUE(back) << text;
        double got = (*back)["t"].get<double>();
        EXPECT_EQ(std::memcmp(&got, &d, sizeof d), 0) << text;
    }
}

TEST(Json, KeepsMemberOrderAndPrintsBothForms) {
    const std::string text = R"({"zeta":1,"alfa":[true,null],"medio":{"y":"s","b":2.5}})";
    std::optional<Json> j = ParseJson(text);
    ASSERT_TRUE(j);
    // The text is written without spaces and with unsorted names, so equality shows both that
    // nothing is added and that nothing is sorted.
    EXPECT_EQ(JsonCompact(*j), text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j->items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alfa", "medio"}));

    Json built;
    built["songId"] = "b";
    built["notas"] = Json::array({1});
    built["cantRielesBase"] = 4;
    // The pretty form indents by four spaces and puts even a single array element on its own line.
    EXPECT_EQ(JsonPretty(built),
              "{\n    \"songId\": \"b\",\n    \"notas\": [\n        1\n    ],\n"
              "    \"cantRielesBase\": 4\n}");
    EXPECT_EQ(JsonCompact(built), R"({"songId":"b","notas":[1],"cantRielesBase":4})");
}

TEST(Json, PrintsDamagedTextInsteadOfThrowing) {
    Json j = {{"name", std::string("ab\xff\xfe")}};
    // Each of the two bad bytes becomes its own U+FFFD (EF BF BD), and the letters before them
    // stay.
    EXPECT_EQ(JsonCompact(j), "{\"name\":\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

TEST(Json, BadTextGivesNothingAndNamesWhatItWas) {
    for (const char* text :
         {"", "{", R"({"a":})", "[1,]", "// note\n{}", "{} extra", "'a'", "NaN"}) {
        // A fresh capture for each text, so an error logged for an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(ParseJson(text, "Languages"), std::nullopt) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Languages")) << text;
    }
    LogCapture log;
    // Surrounding spaces are fine, and the root may be a bare string instead of an object or
    // array.
    EXPECT_TRUE(ParseJson(" [1, 2] ", "x"));
    EXPECT_TRUE(ParseJson("\"text\"", "x"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(Json, TolerantReadersFallBack) {
    const Json j = *ParseJson(R"({"i": 7, "neg": -3, "f": 2.9, "nf": -2.9, "big": 1e20,
        "u": 4294967296, "huge": 18446744073709551615, "s": "x", "b": true, "n": null, "o": {}, "far": -1e300})");
    // What each reader should give for the member, with -1 as the fallback. Fractions are cut
    // toward zero (-2.9 gives -2). A number outside the target type falls back instead of
    // wrapping: 4294967296 is too big for int but fits long long, and 18446744073709551615 fits
    // neither yet still has a float.
    struct Case {
        const char* key;
        int asInt;
        long long asLong;
        float asFloat;
    } cases[] = {
        {"i", 7, 7, 7},
        {"neg", -3, -3, -3},
        {"f", 2, 2, 2.9f},
        {"nf", -2, -2, -2.9f},
        {"big", -1, -1, 1e20f},
        {"u", -1, 4294967296LL, 4294967296.0f},
        {"huge", -1, -1, 1.8446744e19f},
        {"s", -1, -1, -1},
        {"b", -1, -1, -1},
        {"n", -1, -1, -1},
        {"o", -1, -1, -1},
        {"far", -1, -1, -1},  // past the float range: no float to become
        {"missing", -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonInt(j, c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(JsonLong(j, c.key, -1), c.asLong) << c.key;
        EXPECT_EQ(JsonGetFloat(j, c.key, -1), c.asFloat) << c.key;
    }
    EXPECT_EQ(JsonDouble(j, "f"), 2.9);
    EXPECT_EQ(JsonDouble(j, "u"), 4294967296.0);
    EXPECT_EQ(JsonDouble(j, "s", -1), -1);
    EXPECT_EQ(JsonBool(j, "b"), true);
    // A number does not count as a bool, not even a non-zero one.
    EXPECT_EQ(JsonBool(j, "i", false), false);
    EXPECT_EQ(JsonString(j, "s"), "x");
    EXPECT_EQ(JsonString(j, "i", "fb"), "fb");
    EXPECT_EQ(JsonMember(j, "missing"), nullptr);
    // A member holding null is found, unlike a missing one, so callers can tell the two apart
    // through the pointer.
    ASSERT_NE(JsonMember(j, "n"), nullptr);
    EXPECT_TRUE(JsonMember(j, "n")->is_null());
    // Not an object at all.
    const Json list = Json::array({1, 2});
    // A name is not taken as an array index: "0" finds nothing in a list.
    EXPECT_EQ(JsonInt(list, "0", 5), 5);
    EXPECT_EQ(JsonString(Json(), "a", "fb"), "fb");
    EXPECT_EQ(JsonMember(list, "0"), nullptr);
}

// Members are indexed while read: a repeated name keeps its first place and its
// last value, as the ordered type's own parser does, and a large object reads
// in time linear in its size (the ordered type searched every member before it).
TEST(Json, RepeatedNamesKeepTheirPlaceAndTheLastValue) {
    std::optional<Json> j = ParseJson(R"({"a": 1, "b": {"x": 1, "x": [2]}, "a": 3, "c": 4})");
    ASSERT_TRUE(j);
    EXPECT_EQ(JsonCompact(*j), R"({"a":3,"b":{"x":[2]},"c":4})");

    std::string big = "{";
    for (int i = 0; i < 200000; ++i) big += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
    // Repeats a name from early in the object: m5 first held [5] and must end up null, without
    // adding a member to the 200000.
    big += ",\"m5\":null}";
    j = ParseJson(big);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->size(), 200000u);
    EXPECT_EQ(j->begin().key(), "m0");
    EXPECT_TRUE((*j)["m5"].is_null());
    EXPECT_EQ((*j)["m199999"][0], 199999);
}

// Trees are copied, printed and freed recursively; no file of ours nests more
// than a few levels, so a deeper text is refused before it can exhaust the stack.
TEST(Json, TextNestedTooDeepIsRefused) {
    // nested(2) gives "[[]]": depth counts the brackets open at once.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit itself is still accepted; one level more is refused.
    EXPECT_TRUE(ParseJson(nested(kJsonMaxDepth)));
    LogCapture log;
    EXPECT_EQ(ParseJson(nested(kJsonMaxDepth + 1), "save"), std::nullopt);
    EXPECT_EQ(ParseJson("{\"a\":" + nested(200000) + "}", "save"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nested deeper than"));

    Json built = Json::object();
    // Appended members print in the order they were added, so "z" stays before "a".
    JsonAppendNew(built, "z", 1);
    JsonAppendNew(built, "a", Json::array({2}));
    EXPECT_EQ(JsonCompact(built), R"({"z":1,"a":[2]})");
}

// A text from outside has a budget: past its length or its count of values it
// is refused, however it is shaped, before its tree can grow large.
TEST(Json, ABudgetRefusesTextsOverItsLengthOrItsValues) {
    // At most 1000 bytes and 10 values.
    const JsonBudget budget{1000, 10};
    struct Case {
        std::string text;
        bool fits;
        const char* why;
    };
    // Containers count as values, the root included: ten empty arrays inside one make 11 and are
    // refused, while nine nested arrays make 9 and fit. The first text holds 7: the object, its
    // three members and the three numbers.
    const Case cases[] = {
        {R"({"email":"a@b.c","password":"secret","n":[1,2,3]})", true, ""},
        {"[" + std::string(2000, ' ') + "]", false, "longer than 1000 bytes"},
        {"[[],[],[],[],[],[],[],[],[],[]]", false, "more than 10 values"},
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10})", false,
         "more than 10 values"},
        {std::string(9, '[') + std::string(9, ']'), true, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(TryParseJson(c.text, why, budget).has_value(), c.fits) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string why;
    // The third field of the budget is the depth. With the other two wide open, four levels
    // against a limit of 3 can fail for depth alone.
    EXPECT_FALSE(TryParseJson("[[[[]]]]", why, {SIZE_MAX, SIZE_MAX, 3}));
    EXPECT_NE(why.find("nested deeper than 3"), std::string::npos) << why;
}
