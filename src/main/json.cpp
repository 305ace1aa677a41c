#include "json.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace barsmith::json {

const Value* Value::find(std::string_view key) const
{
    if (!is_object())
        return nullptr;
    auto const& object = as_object();
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

namespace {

constexpr int max_depth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) { }

    std::expected<Value, std::string> parse_document()
    {
        auto value = parse_value(0);
        if (!value)
            return value;
        skip_space();
        if (m_pos != m_text.size())
            return fail("trailing characters");
        return value;
    }

private:
    std::unexpected<std::string> fail(std::string_view what) const
    {
        return std::unexpected(std::string(what) + " at byte " + std::to_string(m_pos));
    }

    void skip_space()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    bool consume_literal(std::string_view literal)
    {
        if (m_text.substr(m_pos, literal.size()) != literal)
            return false;
        m_pos += literal.size();
        return true;
    }

    std::expected<Value, std::string> parse_value(int depth)
    {
        if (depth > max_depth)
            return fail("nesting too deep");
        skip_space();
        if (m_pos >= m_text.size())
            return fail("unexpected end of input");
        char c = m_text[m_pos];
        switch (c) {
        case '{':
            return parse_object(depth);
        case '[':
            return parse_array(depth);
        case '"': {
            auto s = parse_string();
            if (!s)
                return std::unexpected(s.error());
            return Value(std::move(*s));
        }
        case 't':
            if (consume_literal("true"))
                return Value(true);
            return fail("invalid literal");
        case 'f':
            if (consume_literal("false"))
                return Value(false);
            return fail("invalid literal");
        case 'n':
            if (consume_literal("null"))
                return Value(nullptr);
            return fail("invalid literal");
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return parse_number();
            return fail("unexpected character");
        }
    }

    std::expected<Value, std::string> parse_object(int depth)
    {
        ++m_pos;
        Object object;
        skip_space();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return Value(std::move(object));
        }
        while (true) {
            skip_space();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                return fail("expected object key");
            auto key = parse_string();
            if (!key)
                return std::unexpected(key.error());
            skip_space();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                return fail("expected ':'");
            ++m_pos;
            auto value = parse_value(depth + 1);
            if (!value)
                return value;
            // Later duplicates win, as in JavaScript.
            object.insert_or_assign(std::move(*key), std::move(*value));
            skip_space();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return Value(std::move(object));
            }
            return fail("expected ',' or '}'");
        }
    }

    std::expected<Value, std::string> parse_array(int depth)
    {
        ++m_pos;
        Array array;
        skip_space();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return Value(std::move(array));
        }
        while (true) {
            auto value = parse_value(depth + 1);
            if (!value)
                return value;
            array.push_back(std::move(*value));
            skip_space();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return Value(std::move(array));
            }
            return fail("expected ',' or ']'");
        }
    }

    std::expected<Value, std::string> parse_number()
    {
        size_t start = m_pos;
        auto digits = [&] {
            size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos - from;
        };
        if (m_text[m_pos] == '-')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '0') {
            ++m_pos;
        } else if (digits() == 0) {
            return fail("invalid number");
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (digits() == 0)
                return fail("invalid number");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (digits() == 0)
                return fail("invalid number");
        }
        double value = 0;
        auto [ptr, ec] = std::from_chars(m_text.data() + start, m_text.data() + m_pos, value);
        if (ec == std::errc::result_out_of_range)
            return fail("number out of range");
        if (ec != std::errc() || ptr != m_text.data() + m_pos)
            return fail("invalid number");
        return Value(value);
    }

    std::expected<unsigned, std::string> parse_hex4()
    {
        if (m_pos + 4 > m_text.size())
            return fail("truncated \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("invalid \\u escape");
        }
        return code;
    }

    static void append_utf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Length of the valid UTF-8 sequence starting at m_pos, or 0.
    size_t utf8_sequence_length() const
    {
        auto byte = [&](size_t i) { return static_cast<unsigned char>(m_text[m_pos + i]); };
        unsigned char lead = byte(0);
        size_t length = 0;
        unsigned cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return 0;
        }
        if (m_pos + length > m_text.size())
            return 0;
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return 0;
            cp = (cp << 6) | (byte(i) & 0x3F);
        }
        bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (overlong || surrogate || cp > 0x10FFFF)
            return 0;
        return length;
    }

    std::expected<std::string, std::string> parse_string()
    {
        ++m_pos;
        std::string out;
        while (true) {
            if (m_pos >= m_text.size())
                return fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c < 0x20)
                return fail("control character in string");
            if (c >= 0x80) {
                size_t length = utf8_sequence_length();
                if (length == 0)
                    return fail("invalid UTF-8 in string");
                out.append(m_text.substr(m_pos, length));
                m_pos += length;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (m_pos >= m_text.size())
                return fail("unterminated escape");
            char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto unit = parse_hex4();
                if (!unit)
                    return std::unexpected(unit.error());
                unsigned cp = *unit;
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return fail("unpaired surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!consume_literal("\\u"))
                        return fail("unpaired surrogate");
                    auto low = parse_hex4();
                    if (!low)
                        return std::unexpected(low.error());
                    if (*low < 0xDC00 || *low > 0xDFFF)
                        return fail("unpaired surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                return fail("invalid escape");
            }
        }
    }

    std::string_view m_text;
    size_t m_pos { 0 };
};

void encode_string(std::string& out, std::string_view s)
{
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void encode_into(std::string& out, const Value& value)
{
    if (value.is_null()) {
        out += "null";
    } else if (value.is_bool()) {
        out += value.as_bool() ? "true" : "false";
    } else if (value.is_number()) {
        double d = value.as_number();
        if (!std::isfinite(d)) {
            out += "null"; // as JSON.stringify does
        } else {
            char buffer[32];
            auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
            out.append(buffer, ptr);
        }
    } else if (value.is_string()) {
        encode_string(out, value.as_string());
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (auto const& item : value.as_array()) {
            if (!first)
                out += ',';
            first = false;
            encode_into(out, item);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (auto const& [key, item] : value.as_object()) {
            if (!first)
                out += ',';
            first = false;
            encode_string(out, key);
            out += ':';
            encode_into(out, item);
        }
        out += '}';
    }
}

}

std::expected<Value, std::string> parse(std::string_view text)
{
    return Parser(text).parse_document();
}

std::string encode(const Value& value)
{
    std::string out;
    encode_into(out, value);
    return out;
}

}
