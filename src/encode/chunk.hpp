#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace barsmith::encode {

// One encoded access unit as the page's writer takes it.
struct EncodedChunk {
    bool key { false };
    // The index the input was given (a frame number, or for audio the first
    // sample): encoders here never reorder, but may hold inputs back.
    std::int64_t index { 0 };
    std::vector<std::byte> data;
};

using Chunks = std::vector<EncodedChunk>;

// What both kinds of encoder do; used from one thread at a time.
class Encoder {
public:
    virtual ~Encoder() = default;
    // One input (RGBA pixels, or 32-bit float samples) and whatever output it freed.
    virtual std::expected<Chunks, std::string> encode(std::span<const std::byte> input, std::int64_t index, bool key) = 0;
    // Everything still held back.
    virtual std::expected<Chunks, std::string> flush() = 0;
    // A sound track beside the pictures, where the encoder writes a file of both.
    virtual std::expected<Chunks, std::string> encode_audio(std::span<const std::byte>)
    {
        return std::unexpected(std::string("this encoder has no sound track"));
    }
};

}
