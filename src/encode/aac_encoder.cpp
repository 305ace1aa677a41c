/*
 * Encodes interleaved float audio to AAC-LC with libavcodec. encode splits input into per-channel
 * queues, sends every whole frame of frame_size samples and returns the packets that come back;
 * flush sends the short remainder, signals end of stream and drains the rest. Timestamps count
 * samples from 0, so each chunk's index is its pts in samples. The channel count is kept only as
 * the number of queues.
 */
#include "aac_encoder.hpp"

#include <cstring>

namespace barsmith::encode {

AacEncoder::AacEncoder(CodecContextPtr context, PacketPtr packet)
    : m_context(std::move(context)),
      m_packet(std::move(packet))
{
}

std::expected<std::unique_ptr<AacEncoder>, std::string> AacEncoder::open(const AacSettings& settings)
{
    if (settings.sample_rate <= 0 || settings.channels < 1 || settings.channels > 2)
        return std::unexpected(std::string("AAC needs a sample rate above 0 and one or two channels"));
    AVCodec const* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return std::unexpected(std::string("this libavcodec has no AAC encoder"));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    PacketPtr packet(av_packet_alloc());
    if (!context || !packet)
        return std::unexpected(std::string("out of memory"));
    auto* c = context.get();
    // Planar float input: send copies each channel's queue into its own plane.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = settings.sample_rate;
    av_channel_layout_default(&c->ch_layout, settings.channels);
    c->bit_rate = settings.bitrate;
    c->profile = FF_PROFILE_AAC_LOW;
    // A time base of one sample makes pts a sample count, matching m_next_pts.
    c->time_base = AVRational { 1, settings.sample_rate };
    // With a global header the AudioSpecificConfig lands in extradata at open, which is copied
    // into m_description below.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int error = avcodec_open2(c, codec, nullptr); error < 0)
        return std::unexpected(av_error_text("cannot open the AAC encoder", error));
    auto encoder = std::unique_ptr<AacEncoder>(new AacEncoder(std::move(context), std::move(packet)));
    encoder->m_description.assign(reinterpret_cast<const std::byte*>(c->extradata), reinterpret_cast<const std::byte*>(c->extradata) + c->extradata_size);
    // One queue per channel; encode and send take the channel count from this size.
    encoder->m_pending.resize(static_cast<std::size_t>(settings.channels));
    return encoder;
}

std::expected<Chunks, std::string> AacEncoder::encode(std::span<const std::byte> samples, std::int64_t, bool)
{
    auto channels = m_pending.size();
    // Input must hold whole interleaved sample frames: in stereo 8192 bytes is 8192 / 4 / 2 = 1024
    // samples per channel, while 8190 bytes fails.
    if (samples.size() % (sizeof(float) * channels) != 0)
        return std::unexpected(std::string("audio input is not a whole number of 32-bit float samples"));
    std::size_t count = samples.size() / sizeof(float) / channels;
    for (std::size_t n = 0; n < count; ++n) {
        for (std::size_t ch = 0; ch < channels; ++ch) {
            float value;
            // memcpy reads each float without assuming the byte span is float-aligned.
            std::memcpy(&value, samples.data() + (n * channels + ch) * sizeof(float), sizeof value);
            m_pending[ch].push_back(value);
        }
    }
    Chunks chunks;
    auto const frame = static_cast<std::size_t>(m_context->frame_size);
    // Sends as many whole frames as are queued; with a 1024-sample frame and 2500 queued, two go
    // out and 452 wait for the next call.
    while (m_pending[0].size() >= frame) {
        auto sent = send(frame);
        if (!sent)
            return sent;
        std::move(sent->begin(), sent->end(), std::back_inserter(chunks));
    }
    return chunks;
}

std::expected<Chunks, std::string> AacEncoder::flush()
{
    Chunks chunks;
    // The last frame may be short: the encoder takes it as it is.
    if (!m_pending[0].empty()) {
        auto sent = send(m_pending[0].size());
        if (!sent)
            return sent;
        chunks = std::move(*sent);
    }
    // A null frame starts end of stream; AVERROR_EOF means it was already signalled, and draining
    // still goes on.
    if (int error = avcodec_send_frame(m_context.get(), nullptr); error < 0 && error != AVERROR_EOF)
        return std::unexpected(av_error_text("the AAC encoder could not finish", error));
    auto rest = drain();
    if (!rest)
        return rest;
    std::move(rest->begin(), rest->end(), std::back_inserter(chunks));
    return chunks;
}

std::expected<Chunks, std::string> AacEncoder::send(std::size_t frames)
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return std::unexpected(std::string("out of memory"));
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = static_cast<int>(frames);
    frame->sample_rate = m_context->sample_rate;
    if (int error = av_channel_layout_copy(&frame->ch_layout, &m_context->ch_layout); error < 0)
        return std::unexpected(av_error_text("cannot hold audio", error));
    if (int error = av_frame_get_buffer(frame.get(), 0); error < 0)
        return std::unexpected(av_error_text("cannot hold audio", error));
    for (std::size_t ch = 0; ch < m_pending.size(); ++ch) {
        auto& pending = m_pending[ch];
        // Takes the oldest `frames` samples of each channel and drops them, so every queue keeps
        // the same length.
        std::memcpy(frame->extended_data[ch], pending.data(), frames * sizeof(float));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(frames));
    }
    // pts advances by the samples sent: after two 1024-sample frames the next pts is 2048.
    frame->pts = m_next_pts;
    m_next_pts += static_cast<std::int64_t>(frames);
    if (int error = avcodec_send_frame(m_context.get(), frame.get()); error < 0)
        return std::unexpected(av_error_text("the AAC encoder refused audio", error));
    return drain();
}

std::expected<Chunks, std::string> AacEncoder::drain()
{
    Chunks chunks;
    auto received = receive_packets(m_context.get(), m_packet.get(), "the AAC encoder failed", [&](const AVPacket& packet) -> std::expected<void, std::string> {
        auto const* data = reinterpret_cast<const std::byte*>(packet.data);
        // Every AAC packet is marked key and indexed by its pts in samples.
        chunks.push_back({ .key = true, .index = packet.pts, .data = std::vector<std::byte>(data, data + packet.size) });
        return {};
    });
    if (!received)
        return std::unexpected(received.error());
    return chunks;
}

}
