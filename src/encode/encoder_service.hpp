#pragma once

// Encoder sessions of the host, each with a worker thread of its own: a
// session is opened, fed inputs in order, flushed and closed. Every call
// returns at once and reports on the session's thread; nothing here runs an
// encoder on the caller's thread.

#include "aac_encoder.hpp"
#include "chunk.hpp"
#include "h264_encoder.hpp"
#include "mov_writer.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace barsmith::encode {

struct Opened {
    std::string id;
    // The decoder configuration (AVC record, or AudioSpecificConfig).
    std::vector<std::byte> description;
    // Audio only: samples of priming, and samples per chunk.
    int priming { 0 };
    int frame_size { 0 };
};

using OpenDone = std::function<void(std::expected<Opened, std::string>)>;
using ChunksDone = std::function<void(std::expected<Chunks, std::string>)>;

class EncoderService {
public:
    EncoderService();
    ~EncoderService();
    EncoderService(const EncoderService&) = delete;
    EncoderService& operator=(const EncoderService&) = delete;

    void open_video(const H264Settings&, OpenDone);
    void open_audio(const AacSettings&, OpenDone);
    // A QuickTime file at `settings.path`, which the session owns: it is
    // removed when the session closes unless `take_file` moved it first.
    void open_mov(const MovSettings& settings, OpenDone);

    // Encodes one input; `input` must stay valid until `done` is called.
    // An unknown session fails at once (on the caller's thread).
    void encode(std::string_view id, std::span<const std::byte> input, std::int64_t index, bool key, ChunksDone done);
    // Samples for the sound track of a session that writes a file.
    void encode_audio(std::string_view id, std::span<const std::byte> input, ChunksDone done);
    // Everything the encoder still holds; a file is complete once this is done.
    void flush(std::string_view id, ChunksDone done);
    // The complete file of a session and its size; an error before `flush` is done.
    std::expected<std::pair<std::filesystem::path, std::uint64_t>, std::string> finished_file(std::string_view id) const;
    // Ends the session: its thread frees the encoder after what is queued.
    // False when there is no such session.
    bool close(std::string_view id);
    // Ends every session (the page that opened them is gone).
    std::size_t close_all();

    std::size_t open_sessions() const;

    // One session's worker and state (defined in the source file).
    struct Session;

private:
    void open(std::function<std::expected<std::unique_ptr<Encoder>, std::string>(Opened&)> make, OpenDone done, std::filesystem::path file = {});
    std::shared_ptr<Session> find(std::string_view id) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Session>, std::less<>> m_sessions;
    std::uint64_t m_next_id { 1 };
};

}
