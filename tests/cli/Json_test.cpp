/*
 * Exercises the JSON reader and writer. The reader is checked on its error texts and offsets, its
 * values and numbers, repeated names, its size and nesting limits, and escapes. A round trip
 * carries every byte value through writing and reading back. The writer is checked for the exact
 * layout of nested values and of numbers that have no JSON form.
 */
#include "setups/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace komba {
namespace {

TEST(JsonParse, ErrorsNameWhatAndWhere) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Offsets point where reading stopped: for "   " that is 3, past the blanks, and in the
    // two-member object it is 7, at the second name's quote. Escape errors point at the backslash,
    // and whole-number errors such as "01" or "1e999" point at the number's start. "0x10" reads as
    // 0 followed by extra text at offset 1. Lower-case "nan" starts a word and fails as one, while
    // "NaN" starts no value at all.
    const Case cases[] = {
        {"", "unexpected end at offset 0"},
        {"   ", "unexpected end at offset 3"},
        {"{", "expected a name at offset 1"},
        {"{,}", "expected a name at offset 1"},
        {"{\"a\" 1}", "expected ':' at offset 5"},
        {"{\"a\":1 \"b\":2}", "expected ',' or '}' at offset 7"},
        {"{\"a\":1", "unterminated object at offset 6"},
        {"[1,]", "expected a value at offset 3"},
        {"[1 2]", "expected ',' or ']' at offset 3"},
        {"[1,", "unexpected end at offset 3"},
        {"[1", "unterminated array at offset 2"},
        {"\"abc", "unterminated string at offset 4"},
        {"\"a\\qb\"", "bad escape at offset 2"},
        {"\"ab\\u12G4\"", "bad escape at offset 3"},
        {"\"\\u12\"", "bad escape at offset 1"},
        {"\"a\nb\"", "control character in a string at offset 2"},
        {"tru", "unknown word at offset 0"},
        {"[nul]", "unknown word at offset 1"},
        {"nan", "unknown word at offset 0"},
        {"NaN", "expected a value at offset 0"},
        {"+1", "expected a value at offset 0"},
        {".5", "expected a value at offset 0"},
        {"-", "expected a value at offset 0"},
        {"01", "leading zero in a number at offset 0"},
        {"[-007]", "leading zero in a number at offset 2"},
        {"1.", "expected a digit at offset 2"},
        {"1.e3", "expected a digit at offset 2"},
        {"1e", "expected a digit at offset 2"},
        {"1e+", "expected a digit at offset 3"},
        {"1e999", "number out of range at offset 0"},
        {"0x10", "unexpected text after the value at offset 1"},
        {"[1] x", "unexpected text after the value at offset 4"},
        {"{} {}", "unexpected text after the value at offset 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, v, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(JsonParse, ValuesAndNumbers) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(
        " {\"n\": [0, -1, 2.5, -0.5e2, 1E3, 12345678], \"t\": true, \"f\": false, \"z\": null,"
        " \"s\": \"x\", \"e\": {}, \"a\": []}\n",
        v, error))
        << error;
    ASSERT_TRUE(v.IsObject());
    const JsonValue* n = v.Find("n");
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->IsArray());
    // -0.5e2 gives -50 and 1E3 gives 1000, so both exponent letter cases are accepted.
    const double expected[] = {0, -1, 2.5, -50, 1000, 12345678};
    ASSERT_EQ(n->items().size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(n->items()[i].number(), expected[i]);
    EXPECT_EQ(v.Find("t")->type(), JsonValue::Type::Bool);
    EXPECT_EQ(v.Find("z")->type(), JsonValue::Type::Null);
    EXPECT_EQ(v.Find("s")->string(), "x");
    EXPECT_TRUE(v.Find("e")->IsObject());
    EXPECT_TRUE(v.Find("e")->members().empty());
    EXPECT_TRUE(v.Find("a")->items().empty());
    EXPECT_EQ(v.Find("missing"), nullptr);
}

TEST(JsonParse, RepeatedNameKeepsItsPlaceAndTakesTheLastValue) {
    JsonValue v;
    std::string error;
    // A repeated name keeps its first position but takes the later value.
    ASSERT_TRUE(ParseJson("{\"a\": 1, \"b\": 2, \"a\": 3}", v, error)) << error;
    ASSERT_EQ(v.members().size(), 2u);
    EXPECT_EQ(v.members()[0].first, "a");
    EXPECT_EQ(v.members()[0].second.number(), 3);
    EXPECT_EQ(v.members()[1].first, "b");
}

TEST(JsonParse, LargeObjectWithinTheSizeLimit) {
    // Close to the size limit in members; a search per member would take minutes.
    std::string text = "{";
    const int members = 90000;
    for (int i = 0; i < members; ++i) {
        if (i) text += ",";
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
    }
    text += "}";
    ASSERT_LE(text.size(), kMaxJsonText);
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(text, v, error)) << error;
    EXPECT_EQ(v.members().size(), static_cast<size_t>(members));
    // The last member's name shows that members keep their input order.
    EXPECT_EQ(v.members().back().first, "k" + std::to_string(members - 1));
}

// 33 levels of brackets parse; the 34th opening bracket, at offset 33, is refused.
TEST(JsonParse, NestingIsBounded) {
    auto nested = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') +
               std::string(static_cast<size_t>(levels), ']');
    };
    JsonValue v;
    std::string error;
    EXPECT_TRUE(ParseJson(nested(33), v, error)) << error;
    EXPECT_FALSE(ParseJson(nested(34), v, error));
    EXPECT_EQ(error, "nested too deeply at offset 33");
    // Far deeper input stops at the bound instead of exhausting the stack.
    EXPECT_FALSE(ParseJson(std::string(200000, '['), v, error));
    EXPECT_EQ(error, "nested too deeply at offset 33");
    // An unclosed brace fails sooner, because a name must follow each '{'.
    EXPECT_FALSE(ParseJson(std::string(100, '{'), v, error));
    EXPECT_EQ(error, "expected a name at offset 1");
}

TEST(JsonParse, SizeIsBounded) {
    // The quotes plus kMaxJsonText - 2 letters make exactly kMaxJsonText bytes, the largest text
    // accepted; one extra blank is refused at offset 0.
    const std::string fits = "\"" + std::string(kMaxJsonText - 2, 'a') + "\"";
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(fits, v, error)) << error;
    EXPECT_EQ(v.string().size(), kMaxJsonText - 2);
    EXPECT_FALSE(ParseJson(fits + " ", v, error));
    EXPECT_EQ(error, "file too large at offset 0");
}

TEST(JsonStrings, EscapesAreRead) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(R"("q\"b\\s\/\b\f\n\r\t\u0041\u00e9\u00E9\u20ac\u0000.")", v, error))
        << error;
    // The length 17 is given because the string holds a zero byte. Code points up to 0xFF, such as
    // 00e9 in either case, become one byte, and 20ac becomes '?'.
    EXPECT_EQ(v.string(), std::string("q\"b\\s/\b\f\n\r\tA\xe9\xe9?\0.", 17));
}

// All 256 byte values serve as both the name and the value, so escaping is checked for keys as
// well as for strings.
TEST(JsonStrings, EveryByteSurvivesWriteAndParse) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    JsonValue object = JsonValue::Object();
    object.Set(all, JsonValue::String(all));
    const std::string text = object.Write();
    // Control characters never appear raw in the text.
    for (char c : text.substr(0, text.size() - 1)) {
        if (c != '\n') {
            EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
        }
    }
    JsonValue back;
    std::string error;
    ASSERT_TRUE(ParseJson(text, back, error)) << error;
    ASSERT_EQ(back.members().size(), 1u);
    EXPECT_EQ(back.members()[0].first, all);
    EXPECT_EQ(back.members()[0].second.string(), all);
}

// Integral numbers are written without a fraction, 1e20 as 1e+20, and NaN and infinity as null. An
// array holding objects puts one per line with each object written inline, while an array of
// numbers stays on one line. Empty containers are written as [] and {}, and a default JsonValue is
// written as null.
TEST(JsonWrite, NumbersAndLayout) {
    JsonValue inner = JsonValue::Object();
    inner.Set("x", JsonValue::Number(1));
    JsonValue list = JsonValue::Array();
    list.Add(std::move(inner));
    list.Add(JsonValue::Object());
    JsonValue numbers = JsonValue::Array();
    for (double d : {3.0, -2.0, 2.5, 1e20, std::nan(""), double{INFINITY}}) {
        numbers.Add(JsonValue::Number(d));
    }
    JsonValue root = JsonValue::Object();
    root.Set("numbers", std::move(numbers));
    root.Set("list", std::move(list));
    root.Set("empty", JsonValue::Array());
    root.Set("flag", JsonValue::Bool(true));
    root.Set("none", JsonValue());
    EXPECT_EQ(root.Write(),
              "{\n"
              "  \"numbers\": [3, -2, 2.5, 1e+20, null, null],\n"
              "  \"list\": [\n"
              "    {\"x\": 1},\n"
              "    {}\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"flag\": true,\n"
              "  \"none\": null\n"
              "}\n");
    // Even an empty object on its own ends with a newline.
    EXPECT_EQ(JsonValue::Object().Write(), "{}\n");
}

}  // namespace
}  // namespace komba
