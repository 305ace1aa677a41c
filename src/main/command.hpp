#pragma once

// What a host command receives and returns. Commands see bytes, parsed JSON
// arguments and headers; never a widget.

#include "json.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace barsmith::shell {
class SaveDialog;
}

namespace barsmith::encode {
class EncoderService;
}

namespace barsmith {

class SaveFolders;

// Either named arguments (a JSON value, normally an object) or a raw body.
using Payload = std::variant<json::Value, std::span<const std::byte>>;

struct CommandRequest {
    std::string_view command;
    Payload payload;
    // Header names are lower-cased; values are exactly as the page sent them.
    std::map<std::string, std::string, std::less<>> headers;
};

// Success with a JSON value, or failure with the error text the page sees.
using Reply = std::expected<json::Value, std::string>;

// Takes a reply that comes later, once, on any thread.
using Answer = std::function<void(Reply)>;

struct CommandEnv {
    shell::SaveDialog* save_dialog { nullptr };
    // The user's temporary-files folder.
    std::function<std::filesystem::path()> temp_dir;
    // Where save dialogs open; the dialog's own default when null.
    SaveFolders* save_folders { nullptr };
    // The host's encoders; the encoder commands fail without them.
    encode::EncoderService* encoders { nullptr };
};

// The value of header `name` as the page sent it; std::nullopt when absent.
std::optional<std::string_view> request_header(const CommandRequest&, std::string_view name);

// The value of header `name` when present and header text
// (text::is_header_text); std::nullopt otherwise.
std::optional<std::string_view> visible_ascii_header(const CommandRequest&, std::string_view name);

// The raw body, or std::nullopt when the payload is named arguments.
std::optional<std::span<const std::byte>> raw_body(const CommandRequest&);

}
