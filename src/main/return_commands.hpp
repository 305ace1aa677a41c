#pragma once

// The return check's commands: the NDI sources on the network, start and
// stop of the receiver, and its figures with a thumbnail.

#include "command.hpp"
#include "return_service.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace barsmith {

Reply run_return_sources(const CommandRequest&, CommandEnv&);
Reply run_return_start(const CommandRequest&, CommandEnv&);
Reply run_return_stop(const CommandRequest&, CommandEnv&);
Reply run_return_status(const CommandRequest&, CommandEnv&);
// Asks where to log the running return check, then logs there: the file's name, or false when cancelled.
Reply run_return_log(const CommandRequest&, CommandEnv&);

// The status as the page reads it (exported for tests).
json::Value return_status_json(const ndi::ReturnStatus& status);

} // namespace barsmith
