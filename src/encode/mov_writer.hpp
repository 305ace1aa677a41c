#pragma once

// Intra-frame clips for media servers in a QuickTime file written by
// libavformat's `mov` muxer: HAP, HAP Q (libavcodec's `hap`, Snappy) or
// ProRes 422 HQ (`prores_ks`, 10-bit 4:2:2, BT.709 limited range). Every
// frame is a key frame. An optional beep track goes in as 48 kHz 16-bit PCM.
// The file is written to a path of the host's; nothing of it passes through
// the page.

#include "av_ptr.hpp"
#include "chunk.hpp"

#include <filesystem>
#include <memory>
#include <optional>

struct AVFormatContext;
struct AVStream;

namespace barsmith::encode {

enum class MovCodec {
    Hap,
    HapQ,
    ProResHq,
};

struct MovSettings {
    MovCodec codec { MovCodec::Hap };
    int width { 0 };
    int height { 0 };
    int fps_num { 0 };
    int fps_den { 1 };
    bool audio { false };
    std::filesystem::path path;
};

// Why `codec` cannot take a W × H frame, or nothing when it can.
std::optional<std::string> mov_size_problem(MovCodec, int width, int height);

class MovWriter final : public Encoder {
public:
    static std::expected<std::unique_ptr<MovWriter>, std::string> open(const MovSettings&);
    ~MovWriter() override;

    // One RGBA frame; `index` is its number. Gives no chunks: they go to the file.
    std::expected<Chunks, std::string> encode(std::span<const std::byte> rgba, std::int64_t index, bool key) override;
    // Mono 32-bit float samples at 48 kHz, appended to the beep track.
    std::expected<Chunks, std::string> encode_audio(std::span<const std::byte> samples) override;
    // Writes what the encoder holds and the file's index; the file is complete after.
    std::expected<Chunks, std::string> flush() override;

    std::uint64_t file_size() const { return m_size; }

private:
    MovWriter() = default;
    std::expected<void, std::string> write_packets();

    struct FormatFree {
        void operator()(AVFormatContext*) const;
    };
    std::unique_ptr<AVFormatContext, FormatFree> m_format;
    CodecContextPtr m_context;
    SwsPtr m_convert;
    FramePtr m_frame;
    PacketPtr m_packet;
    AVStream* m_video { nullptr };
    AVStream* m_audio { nullptr };
    std::int64_t m_samples { 0 };
    std::uint64_t m_size { 0 };
    bool m_finished { false };
};

}
