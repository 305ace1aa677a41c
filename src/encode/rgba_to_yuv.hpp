#pragma once

// RGBA pixels (the page's canvas, full-range sRGB-coded values) to 8-bit
// YUV 4:2:0 with the BT.709 matrix in limited range (Y 16-235, C 16-240),
// the form broadcast and media-server players expect.

#include "av_ptr.hpp"

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace barsmith::encode {

class RgbaToYuv {
public:
    static std::expected<RgbaToYuv, std::string> create(int width, int height);

    // Converts `rgba` (width × height × 4 bytes, rows packed) into `frame`,
    // a YUV420P frame of the same size.
    std::expected<void, std::string> convert(std::span<const std::byte> rgba, AVFrame& frame) const;

    std::size_t input_size() const { return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4; }

private:
    RgbaToYuv(SwsPtr context, int width, int height)
        : m_context(std::move(context)),
          m_width(width),
          m_height(height)
    {
    }

    SwsPtr m_context;
    int m_width { 0 };
    int m_height { 0 };
};

}
