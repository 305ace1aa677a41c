#pragma once

// JSON values are nlohmann/json's. The host only exchanges small argument
// objects and replies; byte payloads never pass through JSON.

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace barsmith::json {

using Value = nlohmann::json;
using Object = Value::object_t;

// Parses one complete JSON text (RFC 8259) without throwing. Strings must be
// valid UTF-8 with paired surrogates; nesting is limited; a whole number is
// an integer however it is written ("1e3" is 1000), as JavaScript reads it.
// The error says what failed and at which byte.
std::expected<Value, std::string> parse(std::string_view text);

// Compact JSON text, keys in order. Throws nlohmann::json::type_error for a
// string that is not UTF-8; the bridge turns that into an error reply.
std::string encode(const Value&);

// The member `key` of an object; nullptr when `value` is not an object or
// has no such member.
const Value* member(const Value& value, std::string_view key);

}
