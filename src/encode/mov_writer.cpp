/*
 * Writes a QuickTime file of intra-only HAP, HAP Q or ProRes 422 HQ video, with an optional mono
 * 16-bit PCM track, straight to disk through libavformat. open checks the size, then sets up the
 * muxer, encoder, frame, colour converter (ProRes only) and streams, and only then opens the file
 * and writes its header. encode and encode_audio then hand packets to the interleaving writer.
 * flush drains the encoder, writes the trailer, records the size and closes the file. No call
 * returns chunks, since everything goes into the file.
 */
#include "mov_writer.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace barsmith::encode {

// pb is set only between avio_open and flush, which nulls it with avio_closep. So this closes the
// file only when the writer is dropped before it finished.
void MovWriter::FormatFree::operator()(AVFormatContext* format) const
{
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
}

// For example, 1918 × 1080 passes for ProRes, being even, but HAP refuses it because 1918 % 4 is
// 2.
std::optional<std::string> mov_size_problem(MovCodec codec, int width, int height)
{
    std::string size = std::to_string(width) + " × " + std::to_string(height);
    if (width <= 0 || height <= 0)
        return "cannot encode a frame of " + size;
    if (codec == MovCodec::ProResHq && (width % 2 || height % 2))
        return "ProRes needs an even width and height; " + size + " is not.";
    if (codec != MovCodec::ProResHq && (width % 4 || height % 4))
        return "HAP needs a width and height that are multiples of 4; " + size + " is not.";
    return std::nullopt;
}

MovWriter::~MovWriter()
{
    // An unfinished file is left to its owner, who removes it.
}

std::expected<std::unique_ptr<MovWriter>, std::string> MovWriter::open(const MovSettings& settings)
{
    if (auto problem = mov_size_problem(settings.codec, settings.width, settings.height))
        return std::unexpected(*problem);
    if (settings.fps_num <= 0 || settings.fps_den <= 0)
        return std::unexpected(std::string("a frame rate above 0 is needed"));
    // From here on, any early return drops the writer, and its members free whatever has been made
    // so far.
    auto writer = std::unique_ptr<MovWriter>(new MovWriter);
    auto path = settings.path.string();

    AVFormatContext* format = nullptr;
    // The muxer is chosen by the name "mov", not from the path's extension.
    if (int error = avformat_alloc_output_context2(&format, nullptr, "mov", path.c_str()); error < 0 || !format)
        return std::unexpected(av_error_text("cannot make a QuickTime file", error));
    writer->m_format.reset(format);

    bool prores = settings.codec == MovCodec::ProResHq;
    AVCodec const* codec = avcodec_find_encoder_by_name(prores ? "prores_ks" : "hap");
    if (!codec)
        return std::unexpected(std::string("this libavcodec has no ") + (prores ? "ProRes" : "HAP") + " encoder");
    writer->m_context.reset(avcodec_alloc_context3(codec));
    writer->m_frame.reset(av_frame_alloc());
    writer->m_packet.reset(av_packet_alloc());
    if (!writer->m_context || !writer->m_frame || !writer->m_packet)
        return std::unexpected(std::string("out of memory"));
    auto* c = writer->m_context.get();
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = AVRational { settings.fps_den, settings.fps_num };
    c->framerate = AVRational { settings.fps_num, settings.fps_den };
    // A group of one frame keeps every frame intra.
    c->gop_size = 1;
    c->thread_count = 0;
    if (prores) {
        c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        av_opt_set(c->priv_data, "profile", "hq", 0);
        av_opt_set(c->priv_data, "vendor", "apl0", 0);
    } else {
        // HAP takes RGBA as it is, so no converter is made for it and encode copies the rows
        // directly.
        c->pix_fmt = AV_PIX_FMT_RGBA;
        av_opt_set(c->priv_data, "format", settings.codec == MovCodec::HapQ ? "hap_q" : "hap", 0);
    }
    // The encoder is asked for a global header when the muxer wants one. This has to happen before
    // avcodec_open2 fills in the codec's headers.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int error = avcodec_open2(c, codec, nullptr); error < 0)
        return std::unexpected(av_error_text("cannot open the encoder", error));

    writer->m_video = avformat_new_stream(format, nullptr);
    // The stream parameters are copied from the opened context, which is why the stream is added
    // only after avcodec_open2.
    if (!writer->m_video || avcodec_parameters_from_context(writer->m_video->codecpar, c) < 0)
        return std::unexpected(std::string("cannot add the video track"));
    writer->m_video->time_base = c->time_base;
    writer->m_video->avg_frame_rate = c->framerate;
    writer->m_video->r_frame_rate = c->framerate;

    if (settings.audio) {
        writer->m_audio = avformat_new_stream(format, nullptr);
        if (!writer->m_audio)
            return std::unexpected(std::string("cannot add the sound track"));
        auto* a = writer->m_audio->codecpar;
        a->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codec_id = AV_CODEC_ID_PCM_S16LE;
        a->sample_rate = 48000;
        // One channel of 16-bit samples makes block_align 1 × 2 bytes. With a 1/48000 time base, a
        // packet's pts is the number of its first sample.
        av_channel_layout_default(&a->ch_layout, 1);
        a->bits_per_coded_sample = 16;
        a->block_align = 2;
        writer->m_audio->time_base = AVRational { 1, 48000 };
    }

    auto& frame = *writer->m_frame;
    frame.format = c->pix_fmt;
    frame.width = c->width;
    frame.height = c->height;
    frame.color_primaries = c->color_primaries;
    frame.color_trc = c->color_trc;
    frame.colorspace = c->colorspace;
    frame.color_range = c->color_range;
    if (int error = av_frame_get_buffer(&frame, 0); error < 0)
        return std::unexpected(av_error_text("cannot hold a frame", error));
    if (prores) {
        writer->m_convert.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height, AV_PIX_FMT_YUV422P10LE,
            SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        auto const* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The source is full-range RGB (1) and the destination limited range (0). Brightness 0,
        // and contrast and saturation of 1 << 16 (1.0 in 16.16), leave the levels unchanged.
        if (!writer->m_convert || sws_setColorspaceDetails(writer->m_convert.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0)
            return std::unexpected(std::string("cannot convert RGBA to 10-bit 4:2:2"));
    }

    // The file is created only here, after every step that can fail without touching the disk. If
    // the header then fails, the file is already on disk.
    if (int error = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE); error < 0)
        return std::unexpected(av_error_text("cannot write " + path, error));
    if (int error = avformat_write_header(format, nullptr); error < 0)
        return std::unexpected(av_error_text("cannot start the QuickTime file", error));
    return writer;
}

std::expected<Chunks, std::string> MovWriter::encode(std::span<const std::byte> rgba, std::int64_t index, bool)
{
    auto* c = m_context.get();
    // Input must be exactly width × height × 4 packed bytes; 1920 × 1080 needs 8,294,400.
    auto expected = static_cast<std::size_t>(c->width) * static_cast<std::size_t>(c->height) * 4;
    if (rgba.size() != expected)
        return std::unexpected("a frame of " + std::to_string(rgba.size()) + " bytes, expected " + std::to_string(expected));
    if (int error = av_frame_make_writable(m_frame.get()); error < 0)
        return std::unexpected(av_error_text("cannot hold a frame", error));
    auto const* source = reinterpret_cast<const std::uint8_t*>(rgba.data());
    if (m_convert) {
        const std::uint8_t* planes[4] = { source, nullptr, nullptr, nullptr };
        const int stride[4] = { c->width * 4, 0, 0, 0 };
        if (sws_scale(m_convert.get(), planes, stride, 0, c->height, m_frame->data, m_frame->linesize) != c->height)
            return std::unexpected(std::string("the colour conversion failed"));
    } else {
        // The frame's linesize may exceed width × 4 because of padding, so rows are copied one at
        // a time.
        for (int y = 0; y < c->height; ++y)
            std::memcpy(m_frame->data[0] + y * m_frame->linesize[0], source + static_cast<std::size_t>(y) * c->width * 4, static_cast<std::size_t>(c->width) * 4);
    }
    m_frame->pts = index;
    // `key` is not read: every frame goes in as I.
    m_frame->pict_type = AV_PICTURE_TYPE_I;
    if (int error = avcodec_send_frame(c, m_frame.get()); error < 0)
        return std::unexpected(av_error_text("the encoder refused a frame", error));
    if (auto written = write_packets(); !written)
        return std::unexpected(written.error());
    return Chunks {};
}

std::expected<void, std::string> MovWriter::write_packets()
{
    return receive_packets(m_context.get(), m_packet.get(), "the encoder failed", [this](AVPacket& packet) -> std::expected<void, std::string> {
        // The muxer may change the stream's time base when it writes the header, so packet times
        // in frame units are rescaled to it.
        av_packet_rescale_ts(&packet, m_context->time_base, m_video->time_base);
        packet.stream_index = m_video->index;
        if (int error = av_interleaved_write_frame(m_format.get(), &packet); error < 0)
            return std::unexpected(av_error_text("cannot write the QuickTime file", error));
        return {};
    });
}

std::expected<Chunks, std::string> MovWriter::encode_audio(std::span<const std::byte> samples)
{
    if (!m_audio)
        return std::unexpected(std::string("this file has no sound track"));
    if (samples.size() % sizeof(float))
        return std::unexpected(std::string("audio input is not a whole number of 32-bit float samples"));
    // For example, 3,840 input bytes are 960 samples, which become a 1,920-byte packet.
    auto count = samples.size() / sizeof(float);
    if (count == 0)
        return Chunks {};
    if (int error = av_new_packet(m_packet.get(), static_cast<int>(count * 2)); error < 0)
        return std::unexpected(av_error_text("cannot hold audio", error));
    for (std::size_t k = 0; k < count; ++k) {
        float value;
        std::memcpy(&value, samples.data() + k * sizeof(float), sizeof value);
        // Samples are clamped to ±1 and scaled by 32767. So 0.5 becomes 16384, written low byte
        // first as 0x00, 0x40, and -1 becomes -32767.
        auto level = static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
        m_packet->data[2 * k] = static_cast<std::uint8_t>(level & 0xff);
        m_packet->data[2 * k + 1] = static_cast<std::uint8_t>((level >> 8) & 0xff);
    }
    // Times count the samples written so far: after two packets of 960 samples, the next starts at
    // 1,920.
    m_packet->pts = m_packet->dts = m_samples;
    m_packet->duration = static_cast<std::int64_t>(count);
    m_packet->stream_index = m_audio->index;
    m_packet->flags |= AV_PKT_FLAG_KEY;
    m_samples += static_cast<std::int64_t>(count);
    if (int error = av_interleaved_write_frame(m_format.get(), m_packet.get()); error < 0)
        return std::unexpected(av_error_text("cannot write the QuickTime file", error));
    return Chunks {};
}

std::expected<Chunks, std::string> MovWriter::flush()
{
    // A second flush does nothing, since the encoder is already drained and the file closed.
    if (m_finished)
        return Chunks {};
    if (int error = avcodec_send_frame(m_context.get(), nullptr); error < 0 && error != AVERROR_EOF)
        return std::unexpected(av_error_text("the encoder could not finish", error));
    if (auto written = write_packets(); !written)
        return std::unexpected(written.error());
    // The trailer writes the file's index, without which the file cannot be read.
    if (int error = av_write_trailer(m_format.get()); error < 0)
        return std::unexpected(av_error_text("cannot finish the QuickTime file", error));
    // The size is read before pb is closed, and avio_closep nulls pb so FormatFree does not close
    // it again.
    m_size = static_cast<std::uint64_t>(avio_size(m_format->pb));
    avio_closep(&m_format->pb);
    m_finished = true;
    return Chunks {};
}

}
