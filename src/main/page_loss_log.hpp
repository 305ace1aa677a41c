#pragma once

// The diagnostics log's line for a lost display process (the page's web
// process): when, why, what the host stopped and what happens next.

#include "shell/page_recovery.hpp"

#include <chrono>
#include <cstddef>
#include <string>

namespace barsmith {

// For example "2026-03-14T21:40:01Z display process stopped (crashed); 2 NDI
// senders stopped; page reloaded (1 stop in the last minute)".
std::string page_loss_line(std::chrono::system_clock::time_point when, const shell::WebProcessLossReport&, std::size_t senders_stopped);

}
