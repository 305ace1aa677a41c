#pragma once

#include "command.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barsmith {

// Runs the named command to completion. Unknown names fail with the
// not-found error; missing or wrongly typed named arguments fail with the
// argument error before the command body runs.
Reply dispatch(const CommandRequest&, CommandEnv&);

// The same, except that a command that hands its work to another thread
// (ndi_frame, whose frame goes to its sender's thread) returns nothing and
// calls `answer` once that work is done; the request's body must stay valid
// until then. Every other reply, a refusal of such a command included, is
// returned.
std::optional<Reply> dispatch(const CommandRequest&, CommandEnv&, const Answer& answer);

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

// The same, with the reply handed to `answer` (at once, or once a command's
// work on another thread is done: see the dispatch above). The call's body
// must stay valid until `answer` has been called.
using BridgeAnswer = std::function<void(BridgeReply)>;
void handle_bridge_call(const BridgeCall&, CommandEnv&, const BridgeAnswer& answer);

std::expected<std::string, std::string> percent_decode(std::string_view);

}
