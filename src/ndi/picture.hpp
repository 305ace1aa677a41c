#pragma once

// A received picture as the analysis reads it: already checked (see
// receive_checks.hpp), so every row of `height` lies inside the buffer.

#include <cstddef>
#include <cstdint>

namespace barsmith::ndi {

enum class PixelFormat {
    rgba, // R, G, B, A bytes (RGBX too: the fourth byte is not read)
    bgra, // B, G, R, A bytes (BGRX too)
    uyvy, // U, Y0, V, Y1 for each pair of pixels; BT.709 limited range
};

struct PictureView {
    const std::uint8_t* data;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t stride; // bytes from one row to the next
    PixelFormat format;
};

// Luma of pixel (x, y) on the full-range scale 0–255 (limited-range UYVY is
// stretched, so black and white read 0 and 255 in every format).
float luma_at(const PictureView& picture, std::uint32_t x, std::uint32_t y);

// Red, green and blue of pixel (x, y), full range.
struct Rgb {
    float r, g, b;
};
Rgb rgb_at(const PictureView& picture, std::uint32_t x, std::uint32_t y);

} // namespace barsmith::ndi
