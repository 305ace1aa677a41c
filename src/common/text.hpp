#pragma once

// Checks on text that arrives from outside: request headers and environment
// variables. One home for each rule, so the command layer and the NDI
// service cannot drift apart.

#include <string_view>

namespace barsmith::text {

// True when every byte is visible ASCII (32..126) or a tab: the only header
// values the host accepts.
bool is_header_text(std::string_view value);

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_unicode(std::string_view utf8);
// wchar_t text: UTF-16 on Windows, UTF-32 elsewhere.
bool is_valid_unicode(std::wstring_view text);
// Every surrogate is the lead half of a lead/trail pair.
bool is_valid_utf16(std::u16string_view utf16);

}
