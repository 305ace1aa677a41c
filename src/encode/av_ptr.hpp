#pragma once

// Owners for libavcodec's and libswscale's objects, each freed by its own
// free function.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <expected>
#include <memory>
#include <string>

namespace barsmith::encode {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

// libav's text for an error code, after what was being done.
inline std::string av_error_text(std::string_view doing, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return std::string(doing) + ": " + text;
}

// Hands every packet the encoder has ready to `take` (which may keep its data
// but not the packet), until it needs more input or has ended.
template <typename Take>
std::expected<void, std::string> receive_packets(AVCodecContext* context, AVPacket* packet, std::string_view failed, Take take)
{
    for (;;) {
        int got = avcodec_receive_packet(context, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return {};
        if (got < 0)
            return std::unexpected(av_error_text(failed, got));
        auto taken = take(*packet);
        av_packet_unref(packet);
        if (!taken)
            return taken;
    }
}

}
