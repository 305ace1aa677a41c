// Our use of the JSON library: what the bridge accepts, how replies are
// encoded, and the errors the page hears.

#include "json.hpp"

#include <gtest/gtest.h>

using namespace barsmith;

namespace {

// One input, and the exact text the encoder must produce after parsing it.
struct RoundTrip {
    std::string_view input;
    std::string_view encoded;
};

class JsonRoundTrip : public testing::TestWithParam<RoundTrip> { };

TEST_P(JsonRoundTrip, ParsesAndEncodes)
{
    auto value = json::parse(GetParam().input);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(json::encode(*value), GetParam().encoded);
}

// These cases fix the encoder's output form. It writes no whitespace and sorts object keys. 1e3 is
// printed as 1000 and 4294967295 stays exact. A repeated key keeps its last value.
INSTANTIATE_TEST_SUITE_P(Values, JsonRoundTrip,
    testing::Values(
        RoundTrip { "null", "null" },
        RoundTrip { " true ", "true" },
        RoundTrip { "[1, -2.5, 1e3, 0]", "[1,-2.5,1000,0]" },
        RoundTrip { "4294967295", "4294967295" },
        RoundTrip { R"({"b": 1, "a": [], "c": {}})", R"({"a":[],"b":1,"c":{}})" },
        RoundTrip { R"({"k": 1, "k": 2})", R"({"k":2})" },
        // Escapes decode to UTF-8; control characters and quotes are escaped again.
        RoundTrip { R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", "\"a\\\"\\\\/\\b\\f\\n\\r\\t\xc3\xa9\xf0\x9f\x98\x80\"" },
        // A NUL inside a string survives (the NDI name check depends on it).
        RoundTrip { R"("abc\u0000d")", R"("abc\u0000d")" },
        RoundTrip { "\"caf\xc3\xa9\"", "\"caf\xc3\xa9\"" }));

class JsonRejects : public testing::TestWithParam<std::string_view> { };

TEST_P(JsonRejects, MalformedText)
{
    EXPECT_FALSE(json::parse(GetParam()));
}

// Besides plain syntax errors, the parser rejects leading zeros, bare or trailing decimal points,
// lone or unpaired surrogate escapes and raw control characters inside strings. It also rejects
// ill-formed UTF-8, numbers that overflow, trailing text, comments, and a NUL after the value.
INSTANTIATE_TEST_SUITE_P(Malformed, JsonRejects,
    testing::Values(
        "", "{", "[1,]", "{\"a\":1,}", "01", "1.", "-", ".5", "+1", "1e", "tru", "nul",
        "\"unterminated", "\"bad \\x escape\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
        "\"tab\there\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "{\"a\" 1}", "[1 2]", "1 2",
        "1e999", "{1:2}", "[1] // comment", std::string_view("\"a\"\0", 4)));

// Each message names the problem and a zero-based byte offset without quoting the input. For
// example, in "1 2" the second number starts at offset 2.
TEST(Json, ErrorSaysWhatFailedAndWhereWithoutEchoingInput)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "{\"msg\":", "unexpected end of input at byte 7" },
        { "1 2", "unexpected number literal at byte 2" },
        { "[tru]", "invalid literal at byte 4" },
        { "\"\xff\"", "invalid string: ill-formed UTF-8 byte at byte 1" },
        { "[1e999]", "number out of range at byte 5" },
        { std::string_view("{}\0{", 4), "unexpected NUL byte at byte 2" },
    };
    for (const auto& [text, error] : cases) {
        auto value = json::parse(text);
        ASSERT_FALSE(value) << text;
        EXPECT_EQ(value.error(), error) << text;
    }
}

// An unclosed run of 100000 brackets fails rather than overflowing the stack, while 200 balanced
// levels parse. A balanced 100000-level document is also refused, with the 256-level limit
// message.
TEST(Json, DeepNestingIsRefusedNotCrashed)
{
    std::string deep(100000, '[');
    EXPECT_FALSE(json::parse(deep));
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(json::parse(fine));
    // Well-formed but deeper than the limit: refused before anything recurses.
    std::string closed = std::string(100000, '[') + std::string(100000, ']');
    auto refused = json::parse(closed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "nesting deeper than 256 levels");
}

// member returns a pointer into the parsed value. It is null for a missing key, for a key that
// differs in case and for any non-object. A member whose value is null gives a non-null pointer to
// that null value.
TEST(Json, MemberLooksUpObjectMembersOnly)
{
    auto value = json::parse(R"({"id": "out-1", "n": null})");
    ASSERT_TRUE(value);
    ASSERT_NE(json::member(*value, "id"), nullptr);
    EXPECT_EQ(json::member(*value, "id")->get<std::string>(), "out-1");
    EXPECT_TRUE(json::member(*value, "n")->is_null());
    EXPECT_EQ(json::member(*value, "ID"), nullptr);
    EXPECT_EQ(json::member(json::Value("text"), "id"), nullptr);
    EXPECT_EQ(json::member(*json::parse(R"(["id"])"), "id"), nullptr);
}

}
