/*
 * Turns RGBA frames into H.264 High-profile chunks through libavcodec's libx264, keeping the rate
 * inside an H.264 level's limits. high_profile_level reads a level from a codec string, and
 * vbv_for turns a level and a bitrate into peak-rate and buffer limits. open checks the settings,
 * opens the encoder with those limits, and builds the converter, frame, packet and decoder
 * configuration record. Each later encode converts a frame, sends it and drains the packets that
 * are ready; flush signals the end and drains the rest.
 */
#include "h264_encoder.hpp"

#include "avc_config.hpp"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <charconv>

namespace barsmith::encode {

namespace {

// Levels 4 to 6.2: MaxBR (1000 bit/s) and MaxCPB (1000 bits) of the
// baseline and main profiles; High profile allows 1.25 times both.
struct LevelLimits {
    int level;
    std::int64_t max_br;
    std::int64_t max_cpb;
};
constexpr std::array<LevelLimits, 9> level_limits { {
    { 40, 20'000, 25'000 },
    { 41, 50'000, 62'500 },
    { 42, 50'000, 62'500 },
    { 50, 135'000, 135'000 },
    { 51, 240'000, 240'000 },
    { 52, 240'000, 240'000 },
    { 60, 240'000, 240'000 },
    { 61, 480'000, 480'000 },
    { 62, 800'000, 800'000 },
} };

}

std::optional<int> high_profile_level(std::string_view codec)
{
    constexpr std::string_view prefix = "avc1.64";
    // The codec string must be the prefix plus four hex digits, eleven characters in all. The last
    // two digits are the level, and the two right after the prefix are not read: for "avc1.640028"
    // the digits "28" parse as 0x28 = 40.
    if (!codec.starts_with(prefix) || codec.size() != prefix.size() + 4)
        return std::nullopt;
    unsigned level = 0;
    auto digits = codec.substr(prefix.size() + 2);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (std::none_of(level_limits.begin(), level_limits.end(), [&](auto const& l) { return l.level == static_cast<int>(level); }))
        return std::nullopt;
    return static_cast<int>(level);
}

// At level 40 and 8,000,000 bit/s this gives a 12,000,000 bit/s peak and a 16,000,000-bit buffer.
// At level 41 and 40,000,000 bit/s the 60,000,000 peak fits, but the buffer is held to the level's
// 78,125,000 bits rather than 80,000,000.
std::expected<Vbv, std::string> vbv_for(int level, std::int64_t bitrate)
{
    auto row = std::find_if(level_limits.begin(), level_limits.end(), [&](auto const& l) { return l.level == level; });
    if (row == level_limits.end())
        return std::unexpected("no H.264 level " + std::to_string(level));
    // The table is in thousands, and the High-profile factor is folded in: 1000 × 1.25 = 1250.
    // Level 40 allows 25,000,000 bit/s.
    std::int64_t max_rate = row->max_br * 1250;
    std::int64_t max_buffer = row->max_cpb * 1250;
    // Zero, negative and above-peak bitrates fail; the level prints as major.minor, so 51 reads
    // "5.1".
    if (bitrate <= 0 || bitrate > max_rate)
        return std::unexpected("a bitrate of " + std::to_string(bitrate) + " bit/s is beyond H.264 level " + std::to_string(level / 10) + "."
            + std::to_string(level % 10));
    // Peaks of half as much again over a two-second buffer: room for the
    // key frames without letting the rate wander from the average asked.
    return Vbv { std::min(max_rate, bitrate * 3 / 2), std::min(max_buffer, bitrate * 2) };
}

H264Encoder::H264Encoder(CodecContextPtr context, RgbaToYuv convert, FramePtr frame, PacketPtr packet)
    : m_context(std::move(context)),
      m_convert(std::move(convert)),
      m_frame(std::move(frame)),
      m_packet(std::move(packet))
{
}

std::expected<std::unique_ptr<H264Encoder>, std::string> H264Encoder::open(const H264Settings& settings)
{
    // 4:2:0 chroma halves both dimensions, so odd sizes are refused before anything is allocated.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2)
        return std::unexpected("H.264 needs an even frame size, not " + std::to_string(settings.width) + "×" + std::to_string(settings.height));
    if (settings.fps_num <= 0 || settings.fps_den <= 0)
        return std::unexpected(std::string("H.264 needs a frame rate above 0"));
    auto vbv = vbv_for(settings.level, settings.bitrate);
    if (!vbv)
        return std::unexpected(vbv.error());
    AVCodec const* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return std::unexpected(std::string("this libavcodec has no libx264 encoder"));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return std::unexpected(std::string("out of memory"));
    auto* c = context.get();
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is one frame, so a frame's pts is simply its index; at 30000/1001 fps the base
    // is 1001/30000 s.
    c->time_base = AVRational { settings.fps_den, settings.fps_num };
    c->framerate = AVRational { settings.fps_num, settings.fps_den };
    c->bit_rate = settings.bitrate;
    c->rc_max_rate = vbv->max_rate;
    c->rc_buffer_size = static_cast<int>(vbv->buffer_size);
    c->profile = FF_PROFILE_H264_HIGH;
    c->level = settings.level;
    // No B-frames, both here and in x264-params, keeps packets in input order, so a packet's pts
    // is the index of the frame it came from.
    c->max_b_frames = 0;
    // Key frames come only where the caller asks, as IDR frames.
    c->gop_size = 1 << 30;
    c->keyint_min = 1;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // With a global header, the parameter sets land in extradata when avcodec_open2 runs, and
    // avc_decoder_config reads them from there afterwards.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = 0;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "profile", "high", 0);
    av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
    // With scenecut=0 and the huge gop_size, libx264 places no key frames of its own.
    av_opt_set(c->priv_data, "x264-params", "scenecut=0:open-gop=0:bframes=0", 0);
    if (int error = avcodec_open2(c, codec, nullptr); error < 0)
        return std::unexpected(av_error_text("cannot open the H.264 encoder", error));

    auto convert = RgbaToYuv::create(settings.width, settings.height);
    if (!convert)
        return std::unexpected(convert.error());
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return std::unexpected(std::string("out of memory"));
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = settings.width;
    frame->height = settings.height;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    if (int error = av_frame_get_buffer(frame.get(), 0); error < 0)
        return std::unexpected(av_error_text("cannot hold a frame", error));

    auto description = avc_decoder_config(std::span(reinterpret_cast<const std::byte*>(c->extradata), static_cast<std::size_t>(c->extradata_size)));
    if (!description)
        return std::unexpected(description.error());
    auto encoder = std::unique_ptr<H264Encoder>(new H264Encoder(std::move(context), std::move(*convert), std::move(frame), std::move(packet)));
    encoder->m_description = std::move(*description);
    return encoder;
}

std::expected<Chunks, std::string> H264Encoder::encode(std::span<const std::byte> rgba, std::int64_t index, bool key)
{
    // The encoder may still hold the last frame's buffer: write into a fresh one then.
    if (int error = av_frame_make_writable(m_frame.get()); error < 0)
        return std::unexpected(av_error_text("cannot hold a frame", error));
    if (auto converted = m_convert.convert(rgba, *m_frame); !converted)
        return std::unexpected(converted.error());
    m_frame->pts = index;
    // NONE leaves the frame type to the encoder; I, together with forced-idr, asks for an IDR
    // frame.
    m_frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (int error = avcodec_send_frame(m_context.get(), m_frame.get()); error < 0)
        return std::unexpected(av_error_text("the H.264 encoder refused a frame", error));
    // Returns only the packets the encoder has finished, which may be none or may come from
    // earlier frames. The rest arrive with later calls or with flush.
    return drain();
}

std::expected<Chunks, std::string> H264Encoder::flush()
{
    // AVERROR_EOF means the encoder is already draining, so a repeated flush is not an error and
    // simply drains again.
    if (int error = avcodec_send_frame(m_context.get(), nullptr); error < 0 && error != AVERROR_EOF)
        return std::unexpected(av_error_text("the H.264 encoder could not finish", error));
    return drain();
}

std::expected<Chunks, std::string> H264Encoder::drain()
{
    Chunks chunks;
    auto received = receive_packets(m_context.get(), m_packet.get(), "the H.264 encoder failed", [&](const AVPacket& packet) -> std::expected<void, std::string> {
        // The key flag and pts come from the packet, so each chunk's index is the number of the
        // frame it encodes.
        chunks.push_back({ .key = (packet.flags & AV_PKT_FLAG_KEY) != 0, .index = packet.pts, .data = length_prefixed(std::span(reinterpret_cast<const std::byte*>(packet.data), static_cast<std::size_t>(packet.size))) });
        return {};
    });
    if (!received)
        return std::unexpected(received.error());
    return chunks;
}

}
