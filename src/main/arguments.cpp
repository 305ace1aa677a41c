/*
 * Reads typed values from a request's named arguments. named_argument finds the member, whole_in
 * checks numbers, and each reader turns absence or a wrong type into argument_error's text, such
 * as "invalid argument `width` of command `ndi_start`: missing".
 */
#include "arguments.hpp"

#include <cmath>

namespace barsmith {

namespace {

// A whole number in [low, high], or nullopt.
std::optional<double> whole_in(const json::Value* value, double low, double high)
{
    // Null, text, booleans and other non-numbers fail here before any range check.
    if (!value || !value->is_number())
        return std::nullopt;
    auto d = value->get<double>();
    // The truncation test rejects fractions: with low 1 and high 10, 3.0 passes, 3.5 fails on
    // trunc, and 0 fails on the low bound.
    if (d < low || d > high || std::trunc(d) != d)
        return std::nullopt;
    return d;
}

}

std::string argument_error(std::string_view command, std::string_view key, std::string_view problem)
{
    return "invalid argument `" + std::string(key) + "` of command `" + std::string(command) + "`: " + std::string(problem);
}

const json::Value* named_argument(const CommandRequest& request, std::string_view key)
{
    // A raw-byte payload gives no object here, so every argument then reads as missing.
    auto const* args = std::get_if<json::Value>(&request.payload);
    return args ? json::member(*args, key) : nullptr;
}

std::expected<std::string_view, std::string> text_argument(const CommandRequest& request, std::string_view key)
{
    auto const* value = named_argument(request, key);
    if (!value)
        return std::unexpected(argument_error(request.command, key, "missing"));
    if (!value->is_string())
        return std::unexpected(argument_error(request.command, key, "expected text"));
    // The view points into the request's own JSON string.
    return std::string_view(value->get_ref<const std::string&>());
}

std::expected<std::uint32_t, std::string> u32_argument(const CommandRequest& request, std::string_view key)
{
    auto const* value = named_argument(request, key);
    if (!value)
        return std::unexpected(argument_error(request.command, key, "missing"));
    // Both bounds are exact in a double, so 4294967295 is accepted and 4294967296 is refused
    // before the cast.
    if (auto d = whole_in(value, 0, 4294967295.0))
        return static_cast<std::uint32_t>(*d);
    return std::unexpected(argument_error(request.command, key, "expected an unsigned 32-bit integer"));
}

std::expected<int, std::string> positive_argument(const CommandRequest& request, std::string_view key)
{
    auto const* value = named_argument(request, key);
    if (!value)
        return std::unexpected(argument_error(request.command, key, "missing"));
    if (auto d = whole_in(value, 1, 2147483647.0))
        return static_cast<int>(*d);
    return std::unexpected(argument_error(request.command, key, "expected a whole number from 1 to 2^31 − 1"));
}

std::expected<void, std::string> positive_arguments(const CommandRequest& request, std::initializer_list<std::pair<std::string_view, int*>> fields)
{
    // Fields are filled in list order, so those read before a failing one keep their new values.
    for (auto [key, field] : fields) {
        auto number = positive_argument(request, key);
        if (!number)
            return std::unexpected(number.error());
        *field = *number;
    }
    return {};
}

}
