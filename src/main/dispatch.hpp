#pragma once

#include "command.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace barsmith {

// Runs the named command to completion. Unknown names fail with the
// not-found error; missing or wrongly typed named arguments fail with the
// argument error before the command body runs.
Reply dispatch(const CommandRequest&, CommandEnv&);

// One call as it arrives over the bridge: the percent-encoded command name,
// the percent-encoded JSON object of request headers, and the body, which is
// JSON text of named arguments unless `raw`.
struct BridgeCall {
    std::string_view command;
    std::string_view headers;
    bool raw { false };
    std::span<const std::byte> body;
};

// The reply as it goes back over the bridge: JSON text on success, the error
// text on failure.
struct BridgeReply {
    bool ok { false };
    std::string body;
};

BridgeReply handle_bridge_call(const BridgeCall&, CommandEnv&);

std::expected<std::string, std::string> percent_decode(std::string_view);

}
