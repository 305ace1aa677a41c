#pragma once

// libx264 gives Annex B streams (NAL units behind start codes); MP4 wants
// each NAL unit behind its 4-byte length, and the parameter sets apart in an
// AVC decoder configuration record.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace barsmith::encode {

// The NAL units of an Annex B stream, without their start codes.
std::vector<std::span<const std::byte>> annexb_units(std::span<const std::byte> stream);

// The same units, each behind its length as 4 big-endian bytes.
std::vector<std::byte> length_prefixed(std::span<const std::byte> annexb);

// The AVC decoder configuration record (4-byte lengths) for the first SPS and
// PPS among `headers`, an Annex B stream.
std::expected<std::vector<std::byte>, std::string> avc_decoder_config(std::span<const std::byte> headers);

}
