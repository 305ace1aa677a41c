#pragma once

// Reading a command's named arguments, with errors that name the command and
// the argument: the one place every command takes its arguments from.

#include "command.hpp"

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace barsmith {

std::string argument_error(std::string_view command, std::string_view key, std::string_view problem);

// The argument `key`, or null when it is absent or the payload is raw bytes.
const json::Value* named_argument(const CommandRequest&, std::string_view key);

// Text; valid while the request is.
std::expected<std::string_view, std::string> text_argument(const CommandRequest&, std::string_view key);

// A whole number from 0 to 2^32 − 1.
std::expected<std::uint32_t, std::string> u32_argument(const CommandRequest&, std::string_view key);

// A whole number from 1 to 2^31 − 1.
std::expected<int, std::string> positive_argument(const CommandRequest&, std::string_view key);

// Reads each of `fields` with `positive_argument` into its place; the first
// that is missing or out of range is the error.
std::expected<void, std::string> positive_arguments(const CommandRequest&, std::initializer_list<std::pair<std::string_view, int*>> fields);

}
