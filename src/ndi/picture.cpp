/*
 * Reads one pixel of a checked picture as luma or as red, green and blue, whatever its pixel
 * format. Both functions find the row through the stride, then index the pixel by format, and
 * neither checks the coordinates: x must be below width and y below height. UYVY is limited range
 * and is stretched to full range, so every format reads on the same 0–255 scale.
 */
#include "picture.hpp"

#include <algorithm>

namespace barsmith::ndi {

namespace {

const std::uint8_t* row_of(const PictureView& p, std::uint32_t y)
{
    return p.data + static_cast<std::size_t>(y) * p.stride;
}

float from_limited_luma(std::uint8_t y)
{
    // Limited-range luma 16 maps to 0 and 235 to 255. Bytes outside 16–235 fall outside 0–255 and
    // are not clamped here.
    return (static_cast<float>(y) - 16.0f) * (255.0f / 219.0f);
}

} // namespace

float luma_at(const PictureView& p, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* row = row_of(p, y);
    switch (p.format) {
    case PixelFormat::rgba: {
        const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
        return 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2];
    }
    case PixelFormat::bgra: {
        const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
        return 0.2126f * px[2] + 0.7152f * px[1] + 0.0722f * px[0];
    }
    case PixelFormat::uyvy:
        // Luma bytes sit at odd offsets, so pixel 3 reads byte 7, the Y1 of the second group.
        return from_limited_luma(row[2 * static_cast<std::size_t>(x) + 1]);
    }
    return 0.0f;
}

Rgb rgb_at(const PictureView& p, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* row = row_of(p, y);
    switch (p.format) {
    case PixelFormat::rgba: {
        const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
        return { float(px[0]), float(px[1]), float(px[2]) };
    }
    case PixelFormat::bgra: {
        const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
        return { float(px[2]), float(px[1]), float(px[0]) };
    }
    case PixelFormat::uyvy: {
        // Two pixels share one four-byte group, so pixel 5 uses the group at byte 8 and its Y1 at
        // pair[3].
        const std::uint8_t* pair = row + 4 * static_cast<std::size_t>(x / 2);
        const float l = from_limited_luma(pair[1 + 2 * (x % 2)]);
        // Chroma is limited range too: 224 steps centred on 128.
        const float cb = (static_cast<float>(pair[0]) - 128.0f) * (255.0f / 224.0f);
        const float cr = (static_cast<float>(pair[2]) - 128.0f) * (255.0f / 224.0f);
        const float r = l + 1.5748f * cr;
        const float b = l + 1.8556f * cb;
        // Green comes from solving the luma equation. All three channels are clamped, because
        // colours outside the gamut can leave 0–255.
        const float g = (l - 0.2126f * r - 0.0722f * b) / 0.7152f;
        auto clamp = [](float v) { return std::clamp(v, 0.0f, 255.0f); };
        return { clamp(r), clamp(g), clamp(b) };
    }
    }
    return { 0, 0, 0 };
}

} // namespace barsmith::ndi
