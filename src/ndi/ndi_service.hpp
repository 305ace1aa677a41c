#pragma once

// The NDI sender service: four host commands over a process-wide runtime
// slot (loaded once, never unloaded) and a registry of senders, each of
// which sends its frames from a thread of its own. Every call may come from
// any thread.

#include "ndi_sender.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace barsmith::ndi {

// "ok" when the NDI runtime is loaded and initialised, "missing" otherwise.
// The first call of any command in the process runs the runtime discovery.
std::string_view ndi_status();

// Creates a sender registered under `id`, replacing (and destroying) any
// sender already registered under it. fps_d 0 is stored as 1.
std::expected<void, std::string> ndi_start(std::string_view id, std::string_view name,
    std::uint32_t width, std::uint32_t height, std::uint32_t fps_n, std::uint32_t fps_d);

// Hands one RGBA frame to the sender registered under `id`, which passes
// `body` to the runtime in place from its own thread; returns at once. An
// error means the frame was refused and `done` is never called; otherwise
// `done` is told once what became of it, and `body` must stay valid until
// then. When newer frames have filled its sender's queue, the oldest frame
// waiting is dropped.
// id: the `id` request header as it arrived, std::nullopt when absent; a
// value that is not header text (text::is_header_text) counts as absent.
// body: std::nullopt when the payload was named JSON arguments.
// timecode: the `timecode` request header, the frame's timecode in 100 ns
// units as a decimal number; absent, the runtime makes one up. A value that
// is not a whole number refuses the frame.
std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body, FrameDone done,
    std::optional<std::string_view> timecode = std::nullopt);

// The same, waiting until the runtime is done with `body`: a frame waiting
// for its sender is never dropped, the call waits for room instead. A sender
// stopped before the frame went out answers "unknown NDI sender".
std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body, std::optional<std::string_view> timecode = std::nullopt);

// Destroys the sender registered under `id`, if any, once the send under way
// is done; a frame still waiting is discarded. Never fails.
void ndi_stop(std::string_view id);

// Destroys every registered sender (a page that registered them is gone, and
// no source may stay on the network without its frames); returns how many
// there were. Never fails.
std::size_t ndi_stop_all();

} // namespace barsmith::ndi
