#pragma once

// The NDI sender service: four host commands over a process-wide runtime
// slot (loaded once, never unloaded) and a sender registry guarded by one
// mutex. Each call is synchronous and may come from any thread.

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

// Sends one RGBA frame of the sender registered under `id`, passing `body` to
// the runtime in place.
// id: the `id` request header as it arrived, std::nullopt when absent; a
// value that is not header text (text::is_header_text) counts as absent.
// body: std::nullopt when the payload was named JSON arguments.
std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body);

// Destroys the sender registered under `id`, if any. Never fails.
void ndi_stop(std::string_view id);

// Destroys every registered sender (a page that registered them is gone, and
// no source may stay on the network without its frames); returns how many
// there were. Never fails.
std::size_t ndi_stop_all();

} // namespace barsmith::ndi
