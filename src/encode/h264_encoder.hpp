#pragma once

// H.264 High profile through libavcodec's libx264: average bitrate held by a
// VBV within the chosen level's limits, key frames only where asked for (no
// scene cuts, no B-frames, so output order is input order), BT.709 limited
// range signalled in the VUI, length-prefixed NAL units and the AVC decoder
// configuration record out.

#include "av_ptr.hpp"
#include "chunk.hpp"
#include "rgba_to_yuv.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace barsmith::encode {

struct H264Settings {
    int width { 0 };
    int height { 0 };
    int fps_num { 0 };
    int fps_den { 1 };
    std::int64_t bitrate { 0 };
    // level_idc: 40, 42, 50, 51, 52 or 60.
    int level { 0 };
};

// The level of a High-profile codec string such as "avc1.640028"; nothing
// when the text names another profile or a level outside levels 4 to 6.2.
std::optional<int> high_profile_level(std::string_view codec);

// The VBV a level allows at `bitrate`, in bits per second and bits.
struct Vbv {
    std::int64_t max_rate { 0 };
    std::int64_t buffer_size { 0 };
};
std::expected<Vbv, std::string> vbv_for(int level, std::int64_t bitrate);

class H264Encoder final : public Encoder {
public:
    static std::expected<std::unique_ptr<H264Encoder>, std::string> open(const H264Settings&);

    // The AVC decoder configuration record.
    const std::vector<std::byte>& description() const { return m_description; }

    std::expected<Chunks, std::string> encode(std::span<const std::byte> rgba, std::int64_t index, bool key) override;
    std::expected<Chunks, std::string> flush() override;

private:
    H264Encoder(CodecContextPtr, RgbaToYuv, FramePtr, PacketPtr);
    std::expected<Chunks, std::string> drain();

    CodecContextPtr m_context;
    RgbaToYuv m_convert;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::vector<std::byte> m_description;
};

}
