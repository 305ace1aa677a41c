#include "json.hpp"

#include <gtest/gtest.h>

using namespace barsmith;

namespace {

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

INSTANTIATE_TEST_SUITE_P(Values, JsonRoundTrip, testing::Values(
    RoundTrip { "null", "null" },
    RoundTrip { " true ", "true" },
    RoundTrip { "[1, -2.5, 1e3, 0]", "[1,-2.5,1000,0]" },
    RoundTrip { "4294967295", "4294967295" },
    RoundTrip { R"({"b": 1, "a": [], "c": {}})", R"({"a":[],"b":1,"c":{}})" },
    RoundTrip { R"({"k": 1, "k": 2})", R"({"k":2})" },
    // Escapes decode to UTF-8; control characters and quotes are escaped again.
    RoundTrip { R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", "\"a\\\"\\\\/\\u0008\\u000c\\n\\r\\t\xc3\xa9\xf0\x9f\x98\x80\"" },
    // A NUL inside a string survives (the NDI name check depends on it).
    RoundTrip { R"("abc\u0000d")", R"("abc\u0000d")" },
    RoundTrip { "\"caf\xc3\xa9\"", "\"caf\xc3\xa9\"" }));

class JsonRejects : public testing::TestWithParam<std::string_view> { };

TEST_P(JsonRejects, MalformedText)
{
    EXPECT_FALSE(json::parse(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Malformed, JsonRejects, testing::Values(
    "", "{", "[1,]", "{\"a\":1,}", "01", "1.", "-", ".5", "+1", "1e", "tru", "nul",
    "\"unterminated", "\"bad \\x escape\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
    "\"tab\there\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "{\"a\" 1}", "[1 2]", "1 2",
    "1e999", "{1:2}"));

TEST(Json, DeepNestingIsRefusedNotCrashed)
{
    std::string deep(100000, '[');
    EXPECT_FALSE(json::parse(deep));
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(json::parse(fine));
}

TEST(Json, FindLooksUpObjectMembersOnly)
{
    auto value = json::parse(R"({"id": "out-1", "n": null})");
    ASSERT_TRUE(value);
    ASSERT_NE(value->find("id"), nullptr);
    EXPECT_EQ(value->find("id")->as_string(), "out-1");
    EXPECT_TRUE(value->find("n")->is_null());
    EXPECT_EQ(value->find("ID"), nullptr);
    EXPECT_EQ(json::Value("text").find("id"), nullptr);
}

}
