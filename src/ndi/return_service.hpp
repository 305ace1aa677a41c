#pragma once

// The return check: NDI source discovery and one receiver, which analyses
// each frame it receives on a thread of its own (see return_analysis.hpp).
// While it runs, the senders log what they send (send_log.hpp). Every call
// may come from any thread and returns at once: the receiver never holds a
// lock the senders or the window's thread wait for while it captures.

#include "return_analysis.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace barsmith::ndi {

// Thumbnail of the last frame received: RGBA, at most this size.
inline constexpr std::uint32_t thumbnail_width = 160;
inline constexpr std::uint32_t thumbnail_height = 90;

struct ReturnStatus {
    bool running { false };
    std::string source;
    ReturnFigures figures;
    // Frames the checks refused, and the last reason.
    std::uint64_t refused { 0 };
    std::string refusal;
    std::uint32_t thumbnail_width { 0 };
    std::uint32_t thumbnail_height { 0 };
    std::vector<std::uint8_t> thumbnail;
};

// Where refusals are written (the diagnostics log); by default nowhere.
void set_return_log(std::function<void(std::string_view)> log);

// The names of the NDI sources on the network now (the program's own
// included). Discovery starts at the first call and goes on in the runtime.
std::expected<std::vector<std::string>, std::string> return_sources();

// Receives `source` and analyses it, replacing a receiver already running.
std::expected<void, std::string> return_start(std::string_view source);

// Stops the receiver, if any; the senders stop logging. Never fails.
void return_stop();

ReturnStatus return_status();

// From now on the running receiver appends one CSV line a second to the
// file at `path` (created or replaced, with a heading line): the time, the
// latency in ms, the dropped and repeated frames so far and the PSNR (empty
// when exact or unknown). Ends with the receiver.
std::expected<void, std::string> return_log_to(const std::filesystem::path& path);

// The heading and one line of the log, for a status at wall-clock time `now`.
std::string return_log_heading();
std::string return_log_line(const ReturnStatus& status, std::chrono::system_clock::time_point now);

} // namespace barsmith::ndi
