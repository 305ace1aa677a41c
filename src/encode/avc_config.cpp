/*
 * Converts libx264's Annex B output for MP4. annexb_units finds NAL units by their 3- or 4-byte
 * start codes, length_prefixed rewrites each unit behind a 4-byte big-endian length, and
 * avc_decoder_config builds the configuration record from the first SPS and PPS it finds.
 */
#include "avc_config.hpp"

#include <cstdint>

namespace barsmith::encode {

namespace {

// Length of the start code at `at` (3 or 4 bytes), or 0.
std::size_t start_code(std::span<const std::byte> s, std::size_t at)
{
    auto b = [&](std::size_t i) { return std::to_integer<unsigned>(s[i]); };
    if (at + 3 <= s.size() && b(at) == 0 && b(at + 1) == 0 && b(at + 2) == 1)
        return 3;
    // 00 00 00 01 fails the 3-byte test at its first byte and matches here.
    if (at + 4 <= s.size() && b(at) == 0 && b(at + 1) == 0 && b(at + 2) == 0 && b(at + 3) == 1)
        return 4;
    return 0;
}

void put_u16(std::vector<std::byte>& out, std::size_t value)
{
    out.push_back(std::byte(value >> 8));
    out.push_back(std::byte(value & 0xff));
}

}

std::vector<std::span<const std::byte>> annexb_units(std::span<const std::byte> stream)
{
    std::vector<std::span<const std::byte>> units;
    std::size_t at = 0;
    // Bytes before the first start code belong to no unit and are skipped.
    while (at < stream.size() && !start_code(stream, at))
        ++at;
    while (at < stream.size()) {
        std::size_t begin = at + start_code(stream, at);
        std::size_t end = begin;
        while (end < stream.size() && !start_code(stream, end))
            ++end;
        // Trailing zero bytes before the next start code belong to no unit.
        std::size_t last = end;
        // Zeros are trimmed only when another start code follows: in 00 00 00 00 01 the scan stops
        // at the second zero, so the first is trimmed as trailing. At the end of the stream, zeros
        // stay in the unit.
        while (last > begin && stream[last - 1] == std::byte { 0 } && end < stream.size())
            --last;
        // Empty units are dropped, so every unit returned has at least one byte.
        if (last > begin)
            units.push_back(stream.subspan(begin, last - begin));
        at = end;
    }
    return units;
}

std::vector<std::byte> length_prefixed(std::span<const std::byte> annexb)
{
    std::vector<std::byte> out;
    out.reserve(annexb.size() + 16);
    for (auto unit : annexb_units(annexb)) {
        // A 300-byte unit gets 00 00 01 2C in front of it.
        auto n = static_cast<std::uint32_t>(unit.size());
        out.push_back(std::byte(n >> 24));
        out.push_back(std::byte((n >> 16) & 0xff));
        out.push_back(std::byte((n >> 8) & 0xff));
        out.push_back(std::byte(n & 0xff));
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

std::expected<std::vector<std::byte>, std::string> avc_decoder_config(std::span<const std::byte> headers)
{
    std::span<const std::byte> sps, pps;
    for (auto unit : annexb_units(headers)) {
        // The NAL type is the low five bits of the first byte: 7 is an SPS, 8 a PPS; later copies
        // of either are ignored.
        auto type = std::to_integer<unsigned>(unit[0]) & 0x1f;
        if (type == 7 && sps.empty())
            sps = unit;
        else if (type == 8 && pps.empty())
            pps = unit;
    }
    // The SPS must reach byte 3, the level, which the record copies.
    if (sps.size() < 4 || pps.empty())
        return std::unexpected(std::string("the H.264 encoder gave no parameter sets"));
    std::vector<std::byte> record;
    record.push_back(std::byte { 1 });    // configurationVersion
    record.push_back(sps[1]);             // profile_idc
    record.push_back(sps[2]);             // constraint flags
    record.push_back(sps[3]);             // level_idc
    record.push_back(std::byte { 0xff }); // 4-byte NAL lengths
    record.push_back(std::byte { 0xe1 }); // one SPS
    put_u16(record, sps.size());
    record.insert(record.end(), sps.begin(), sps.end());
    record.push_back(std::byte { 1 }); // one PPS
    put_u16(record, pps.size());
    record.insert(record.end(), pps.begin(), pps.end());
    // High profiles carry the chroma format and bit depths: 4:2:0, 8 bits.
    if (auto profile = std::to_integer<unsigned>(sps[1]); profile == 100 || profile == 110 || profile == 122 || profile == 244) {
        // 0xfd is chroma format 1 (4:2:0) under reserved one bits, each 0xf8 is a bit depth of 8
        // under reserved one bits, and the last byte says no SPS extensions follow.
        record.push_back(std::byte { 0xfd });
        record.push_back(std::byte { 0xf8 });
        record.push_back(std::byte { 0xf8 });
        record.push_back(std::byte { 0 });
    }
    return record;
}

}
