#pragma once

// Everything the runtime hands back is checked before a byte of it is read:
// a received video frame's sizes, stride, format and data pointer, and the
// list of sources found with its names. A refusal says why, for the log.

#include "ndi_abi.hpp"
#include "picture.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace barsmith::ndi {

// The largest received picture analysed: 8K on either side.
inline constexpr std::int32_t max_received_side = 8192;
// Rows may be padded, but not beyond this many bytes a row.
inline constexpr std::int64_t max_received_stride = std::int64_t(max_received_side) * 4 * 2;
inline constexpr std::uint32_t max_found_sources = 1000;
inline constexpr std::size_t max_source_name = 512;

// The frame as a picture to read, or why it is refused.
std::expected<PictureView, std::string> check_received_frame(const NdiVideoFrameV2& frame);

// The names of the sources found, or why the list is refused. A name that is
// not valid UTF-8 text of reasonable length is left out.
std::expected<std::vector<std::string>, std::string> check_found_sources(const NdiSource* sources, std::uint32_t count);

} // namespace barsmith::ndi
