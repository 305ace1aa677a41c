// The shared text rules: header values, and Unicode in environment values.

#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace barsmith::text;

TEST(TextHeader, VisibleAsciiAndTabOnly)
{
    const std::pair<std::string_view, bool> cases[] = {
        { "", true },
        { "out-1", true },
        { " ~", true }, // 32 and 126, the ends of the range
        { "a\tb", true },
        { "a\x1f", false },
        { "a\x7f", false }, // DEL
        { "a\n", false },
        { "caf\xc3\xa9", false },
        { std::string_view("a\0b", 3), false },
    };
    for (const auto& [value, accepted] : cases)
        EXPECT_EQ(is_header_text(value), accepted) << ::testing::PrintToString(std::string(value));
}

TEST(TextUnicode, Utf8Validity)
{
    const std::pair<std::string_view, bool> cases[] = {
        { "", true },
        { "/opt/ndi", true },
        { "\xc3\xaf", true },         // ï
        { "\xe2\x82\xac", true },     // €
        { "\xf0\x9f\x98\x80", true }, // U+1F600
        { "\xff", false },
        { "\x80", false }, // lone continuation byte
        { "\xc3", false }, // truncated sequence
        { "\xe2\x82", false },
        { "\xc0\xaf", false },         // overlong '/'
        { "\xed\xa0\x80", false },     // surrogate U+D800
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(is_valid_unicode(text), valid) << ::testing::PrintToString(std::string(text));
}

TEST(TextUnicode, WideValidity)
{
    EXPECT_TRUE(is_valid_unicode(std::wstring_view(L"C:\\NDI")));
    EXPECT_FALSE(is_valid_unicode(std::wstring(1, static_cast<wchar_t>(0xDC00))));
    EXPECT_FALSE(is_valid_unicode(std::wstring(1, static_cast<wchar_t>(0xD800))));
}

TEST(TextUnicode, Utf16Validity)
{
    const std::pair<std::u16string_view, bool> cases[] = {
        { u"", true },
        { u"C:\\NDI", true },
        { u"\u00ef", true },
        { u"\U0001F600", true },    // a lead/trail pair
        { u"a\xD800", false },      // lead at the end
        { u"\xD800\u0061", false }, // lead without its trail (U+0061 is a)
        { u"\xDC00\xD800", false }, // trail before lead
        { u"\xD800\xD800\xDC00", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(is_valid_utf16(text), valid) << ::testing::PrintToString(std::u16string(text));
}

}
