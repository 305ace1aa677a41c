#include "json.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace barsmith::json {

namespace {

// nlohmann/json parses without recursion, but copying, comparing and
// encoding a value recurse: deeper input is refused up front.
constexpr std::size_t max_depth = 256;

// JavaScript has one number type, so 1e3 and 1000 are the same value; a
// whole number stays an integer however the page wrote it.
Value number_value(double number)
{
    if (std::trunc(number) == number) {
        if (number >= 0 && number < 18446744073709551616.0)
            return Value(static_cast<std::uint64_t>(number));
        if (number < 0 && number >= -9223372036854775808.0)
            return Value(static_cast<std::int64_t>(number));
    }
    return Value(number);
}

// The reason in nlohmann/json's message, without its prefix, location or
// echo of the input: "[json.exception.parse_error.101] parse error at line 1,
// column 8: syntax error while parsing value - unexpected end of input;
// expected '[', '{', or a literal" gives "unexpected end of input".
std::string reason(const nlohmann::json::exception& error)
{
    if (dynamic_cast<const nlohmann::json::out_of_range*>(&error))
        return "number out of range";
    std::string_view what = error.what();
    if (auto dash = what.find(" - "); dash != std::string_view::npos)
        what.remove_prefix(dash + 3);
    else if (auto bracket = what.find("] "); bracket != std::string_view::npos)
        what.remove_prefix(bracket + 2);
    return std::string(what.substr(0, what.find("; ")));
}

// Builds the value from the parser's events, so that a syntax error comes
// back as a value rather than an exception and nesting can be bounded.
class Builder final : public nlohmann::json_sax<Value> {
public:
    Value take() { return std::move(m_root); }
    const std::string& error() const { return m_error; }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(number_value(value)); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; } // JSON text has none
    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& key) override
    {
        m_key = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error) override
    {
        // `position` counts the bytes read, so the offending one is at position - 1.
        m_error = reason(error) + " at byte " + std::to_string(position > 0 ? position - 1 : 0);
        return false;
    }

private:
    Value* place(Value value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Value& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // Later duplicates win, as in JavaScript.
        Value& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool add(Value value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Value container)
    {
        if (m_open.size() == max_depth) {
            m_error = "nesting deeper than " + std::to_string(max_depth) + " levels";
            return false;
        }
        // The open container is the last member of its parent until it closes,
        // so the pointer stays valid.
        m_open.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Value m_root;
    std::vector<Value*> m_open;
    std::string m_key;
    std::string m_error;
};

}

std::expected<Value, std::string> parse(std::string_view text)
{
    // The library takes a NUL byte for the end of the input and would accept
    // whatever follows it; JSON text never holds a raw NUL.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return std::unexpected("unexpected NUL byte at byte " + std::to_string(nul));
    Builder builder;
    if (!Value::sax_parse(text.begin(), text.end(), &builder))
        return std::unexpected(builder.error());
    return builder.take();
}

std::string encode(const Value& value)
{
    return value.dump();
}

const Value* member(const Value& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    auto const& object = value.get_ref<const Object&>();
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

}
