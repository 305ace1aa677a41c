/*
 * Decodes encoder output back into frames, so tests can check the frame count, key flags and
 * pixels. The configuration record goes in as extradata, and each chunk goes in as one packet with
 * its index as pts. A final null packet drains the frames the decoder still holds. Frames come
 * back in the order the decoder emits them.
 */
#pragma once

// Test helper: libavcodec's H.264 decoder fed the encoder's own record and
// chunks, as an MP4 reader would.

#include "av_ptr.hpp"
#include "chunk.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace barsmith::encode::testing {

struct Decoded {
    std::vector<FramePtr> frames;
};

inline Decoded decode_h264(const std::vector<std::byte>& description, const Chunks& chunks)
{
    Decoded out;
    AVCodec const* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    // libavcodec frees extradata along with the context and may read past its end, so it must come
    // from av_malloc and carry AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes.
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(description.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, description.data(), description.size());
    context->extradata_size = static_cast<int>(description.size());
    context->thread_count = 1;
    EXPECT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    // Pulls every frame that is ready; avcodec_receive_frame returns a negative EAGAIN or EOF once
    // none is left.
    auto receive = [&] {
        for (;;) {
            FramePtr frame(av_frame_alloc());
            if (avcodec_receive_frame(context.get(), frame.get()) < 0)
                return;
            out.frames.push_back(std::move(frame));
        }
    };
    for (auto const& chunk : chunks) {
        EXPECT_EQ(av_new_packet(packet.get(), static_cast<int>(chunk.data.size())), 0);
        std::memcpy(packet->data, chunk.data.data(), chunk.data.size());
        packet->pts = chunk.index;
        EXPECT_EQ(avcodec_send_packet(context.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        receive();
    }
    // The null packet puts the decoder in draining mode, so delayed frames come out in the final
    // receive.
    avcodec_send_packet(context.get(), nullptr);
    receive();
    return out;
}

}
