#pragma once

// AAC-LC through libavcodec's own encoder. Its priming (the samples of
// delay ahead of the first input sample) is a property of the encoder, read
// when it opens, so the file's edit list needs no measurement.

#include "av_ptr.hpp"
#include "chunk.hpp"

#include <memory>
#include <vector>

namespace barsmith::encode {

struct AacSettings {
    int sample_rate { 48000 };
    int channels { 1 };
    std::int64_t bitrate { 96000 };
};

class AacEncoder final : public Encoder {
public:
    static std::expected<std::unique_ptr<AacEncoder>, std::string> open(const AacSettings&);

    // The AudioSpecificConfig.
    const std::vector<std::byte>& description() const { return m_description; }
    // Samples of priming ahead of the first input sample.
    int priming() const { return m_context->initial_padding; }
    // Samples in every chunk.
    int frame_size() const { return m_context->frame_size; }

    // `samples`: interleaved 32-bit floats; `index` is ignored (the encoder
    // counts samples itself).
    std::expected<Chunks, std::string> encode(std::span<const std::byte> samples, std::int64_t index, bool key) override;
    std::expected<Chunks, std::string> flush() override;

private:
    AacEncoder(CodecContextPtr, PacketPtr);
    std::expected<Chunks, std::string> send(std::size_t frames);
    std::expected<Chunks, std::string> drain();

    CodecContextPtr m_context;
    PacketPtr m_packet;
    std::vector<std::byte> m_description;
    // Input not yet a whole frame, per channel.
    std::vector<std::vector<float>> m_pending;
    std::int64_t m_next_pts { 0 };
};

}
