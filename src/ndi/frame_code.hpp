#pragma once

// Reads the card's frame code (frontend/render/frameCode/layout.ts draws it)
// from a picture: the frame of the loop, the sender's short id, and where the
// code sits and how large its cells are, from which scale and offset follow.
// The same steps as the front end's test reader: a row holding white runs of
// three cells at both marks, the cell size from the marks' outer edges, each
// bit from the difference of its two cells, then the CRC-8.

#include "picture.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace barsmith::ndi {

inline constexpr int frame_code_frame_bits = 20;
inline constexpr int frame_code_sender_bits = 10;
inline constexpr int frame_code_check_bits = 8;
inline constexpr int frame_code_payload_bits = frame_code_frame_bits + frame_code_sender_bits + frame_code_check_bits;
inline constexpr int frame_code_cells = 1 + 4 + 2 * frame_code_payload_bits + 4 + 1;
inline constexpr std::uint32_t frame_code_frame_modulo = 1u << frame_code_frame_bits;

struct FrameCodeReading {
    std::uint32_t frame;
    std::uint32_t sender;
    // The code's box in picture pixels (sub-pixel), and its cell size.
    double left;
    double top;
    double cell_x;
    double cell_y;
    // Mean colour of the white and of the black cells, full range.
    Rgb white;
    Rgb black;
    // The row read: the next search starts there.
    std::uint32_t row;
};

// CRC-8, polynomial 0x07, initial value 0, over `count` bits of `bits`
// (most significant first, bit i of the number is bit count-1-i).
std::uint8_t frame_code_crc8(std::uint64_t bits, int count);

// The short id a sender id carries in the code (FNV-1a folded to 10 bits,
// never 0), as the front end computes it.
std::uint32_t frame_code_sender_id(std::string_view sender_id);

// Searches the rows from `start_row` (the last row read, when known)
// outward, then the rest; std::nullopt when no row holds a code.
std::optional<FrameCodeReading> read_frame_code(const PictureView& picture, std::optional<std::uint32_t> start_row = std::nullopt);

} // namespace barsmith::ndi
