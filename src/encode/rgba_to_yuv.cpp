/*
 * Builds a swscale context that turns packed RGBA into BT.709 limited-range YUV 4:2:0 of the same
 * size, and applies it to frames. create must succeed first, and convert checks each input against
 * the width and height kept from create.
 */
#include "rgba_to_yuv.hpp"

namespace barsmith::encode {

std::expected<RgbaToYuv, std::string> RgbaToYuv::create(int width, int height)
{
    // Exact rounding; chroma from the average of each 2 × 2 block, so a
    // one-pixel line is not smeared over its neighbours.
    SwsPtr context(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr));
    if (!context)
        return std::unexpected("cannot convert " + std::to_string(width) + "×" + std::to_string(height) + " RGBA to YUV");
    auto const* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Source full range (RGB), destination limited range.
    if (sws_setColorspaceDetails(context.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0)
        return std::unexpected(std::string("cannot set the BT.709 matrix"));
    return RgbaToYuv(std::move(context), width, height);
}

std::expected<void, std::string> RgbaToYuv::convert(std::span<const std::byte> rgba, AVFrame& frame) const
{
    // For example, a 1280 × 720 input must be 3,686,400 bytes.
    if (rgba.size() != input_size())
        return std::unexpected("a frame of " + std::to_string(rgba.size()) + " bytes, expected " + std::to_string(m_width) + "×"
            + std::to_string(m_height) + "×4 = " + std::to_string(input_size()));
    const std::uint8_t* source[4] = { reinterpret_cast<const std::uint8_t*>(rgba.data()), nullptr, nullptr, nullptr };
    const int stride[4] = { m_width * 4, 0, 0, 0 };
    // sws_scale returns the number of output rows written, so anything short of the full height
    // counts as failure.
    int rows = sws_scale(m_context.get(), source, stride, 0, m_height, frame.data, frame.linesize);
    if (rows != m_height)
        return std::unexpected(std::string("the colour conversion failed"));
    return {};
}

}
