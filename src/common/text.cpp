/*
 * Validates text that comes from outside: header values byte by byte, UTF-8 by decoding each
 * sequence, and UTF-16 or wide strings by checking surrogates or code point ranges. Each check
 * returns false at the first bad unit, and an empty input counts as valid.
 */
#include "common/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace barsmith::text {

bool is_header_text(std::string_view value)
{
    return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

bool is_valid_unicode(std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t code_point = 0;
        char32_t minimum = 0;
        // Leads 0x80–0xBF (a stray continuation byte) and 0xF8–0xFF match no pattern below and
        // fail. Example: é is C3 A9; C3 gives length 2 and bits 0x03, and (0x03 << 6) | 0x29 =
        // 0xE9, which is at least 0x80, so it passes. C0 80 decodes to 0, below 0x80, and fails as
        // overlong.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code_point = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code_point = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code_point = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails; i is below size here, so the
        // subtraction cannot wrap.
        if (utf8.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not Unicode.
        if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

template <typename Unit>
bool has_paired_surrogates(std::basic_string_view<Unit> text)
{
    const auto is_surrogate = [](std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        if (!is_surrogate(unit))
            continue;
        // A trail surrogate with no lead before it fails, and so does a lead that is the last
        // unit.
        if (unit >= 0xDC00 || i + 1 >= text.size())
            return false;
        const auto trail = static_cast<std::uint32_t>(text[i + 1]);
        if (trail < 0xDC00 || trail > 0xDFFF)
            return false;
        // Steps over the trail so the next pass does not read it as a lone trail.
        ++i;
    }
    return true;
}

} // namespace

bool is_valid_utf16(std::u16string_view utf16)
{
    return has_paired_surrogates(utf16);
}

bool is_valid_unicode(std::wstring_view text)
{
    // Chosen at compile time by the width of wchar_t.
    if constexpr (sizeof(wchar_t) > 2) {
        // UTF-32, as on Linux.
        return std::ranges::all_of(text, [](wchar_t unit) {
            const auto value = static_cast<std::uint32_t>(unit);
            return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        });
    } else {
        return has_paired_surrogates(text);
    }
}

}
