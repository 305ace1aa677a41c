#pragma once

// A small JSON value with a strict parser and a compact encoder. The host
// only exchanges small argument objects and replies, so clarity wins over
// speed here; byte payloads never pass through JSON.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace barsmith::json {

class Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : m_data(b) { }
    Value(double d) : m_data(d) { }
    Value(int i) : m_data(static_cast<double>(i)) { }
    Value(std::string s) : m_data(std::move(s)) { }
    Value(const char* s) : m_data(std::string(s)) { }
    Value(std::string_view s) : m_data(std::string(s)) { }
    Value(Array a) : m_data(std::make_shared<Array>(std::move(a))) { }
    Value(Object o) : m_data(std::make_shared<Object>(std::move(o))) { }

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(m_data); }
    bool is_bool() const { return std::holds_alternative<bool>(m_data); }
    bool is_number() const { return std::holds_alternative<double>(m_data); }
    bool is_string() const { return std::holds_alternative<std::string>(m_data); }
    bool is_array() const { return std::holds_alternative<std::shared_ptr<Array>>(m_data); }
    bool is_object() const { return std::holds_alternative<std::shared_ptr<Object>>(m_data); }

    bool as_bool() const { return std::get<bool>(m_data); }
    double as_number() const { return std::get<double>(m_data); }
    const std::string& as_string() const { return std::get<std::string>(m_data); }
    const Array& as_array() const { return *std::get<std::shared_ptr<Array>>(m_data); }
    const Object& as_object() const { return *std::get<std::shared_ptr<Object>>(m_data); }

    // Member lookup on an object; nullptr when this is not an object or the key is absent.
    const Value* find(std::string_view key) const;

private:
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> m_data { nullptr };
};

// Parses one complete JSON text (RFC 8259). Strings must be valid UTF-8 and
// \u escapes must pair surrogates; nesting is limited so hostile input cannot
// exhaust the stack.
std::expected<Value, std::string> parse(std::string_view text);

std::string encode(const Value& value);

}
