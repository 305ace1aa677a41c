/*
 * Runs encoding sessions, each with its own Worker thread and an id. Public calls find the session
 * under the mutex and post a job that captures the shared State, so a job keeps working after its
 * session leaves the map. Replies go through the done callbacks, from the worker, except that an
 * unknown id is answered at once on the caller's thread. A session's first error sticks: later
 * encode and flush jobs answer with it. close removes the id, posts the release of the encoder and
 * file, and stops the worker.
 */
#include "encoder_service.hpp"

#include "worker.hpp"

#include <atomic>
#include <filesystem>

extern "C" {
#include <libavutil/log.h>
}

namespace barsmith::encode {

// What a session's jobs share. Only its worker thread touches the encoder.
struct EncoderService::Session {
    std::shared_ptr<Worker> worker;
    struct State {
        std::unique_ptr<Encoder> encoder;
        // The first failure: every later input fails with it.
        std::string failure;
        // The file a session writes, and its size once complete (0 before).
        std::filesystem::path file;
        // Atomic because flush writes it on the worker while finished_file reads it on the
        // caller's thread.
        std::atomic<std::uint64_t> file_size { 0 };
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

namespace {

// Frees the encoder, and a file nobody took, on the session's own thread.
void release(const std::shared_ptr<EncoderService::Session::State>& state)
{
    // Releasing here, on the worker, keeps the encoder touched by one thread only.
    state->encoder.reset();
    if (!state->file.empty()) {
        std::error_code ignored;
        // Errors are ignored: the file may have been moved away already or never created.
        std::filesystem::remove(state->file, ignored);
    }
}

}

EncoderService::EncoderService()
{
    // libav's own notes (x264's settings and statistics) would fill the
    // program's standard error; its errors reach the page as replies.
    static std::once_flag quiet;
    // The log level is process-wide, so it is set only once however many services are made.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

EncoderService::~EncoderService()
{
    close_all();
}

void EncoderService::open(std::function<std::expected<std::unique_ptr<Encoder>, std::string>(Opened&)> make, OpenDone done, std::filesystem::path file)
{
    auto session = std::make_shared<Session>();
    session->state->file = std::move(file);
    session->worker = Worker::start();
    std::string id;
    {
        std::lock_guard lock(m_mutex);
        // The id is registered before the encoder exists, so calls made right after open find the
        // session and queue behind the open job.
        id = "enc-" + std::to_string(m_next_id++);
        m_sessions.emplace(id, session);
    }
    session->worker->post([state = session->state, id, make = std::move(make), done = std::move(done)] {
        Opened opened;
        opened.id = id;
        auto encoder = make(opened);
        if (!encoder) {
            // Recording the open's error makes every later job on this session answer with it.
            state->failure = encoder.error();
            return done(std::unexpected(encoder.error()));
        }
        state->encoder = std::move(*encoder);
        done(std::move(opened));
    });
}

void EncoderService::open_video(const H264Settings& settings, OpenDone done)
{
    open([settings](Opened& opened) -> std::expected<std::unique_ptr<Encoder>, std::string> {
        auto encoder = H264Encoder::open(settings);
        if (!encoder)
            return std::unexpected(encoder.error());
        opened.description = (*encoder)->description();
        return std::unique_ptr<Encoder>(std::move(*encoder));
    },
        std::move(done));
}

void EncoderService::open_audio(const AacSettings& settings, OpenDone done)
{
    open([settings](Opened& opened) -> std::expected<std::unique_ptr<Encoder>, std::string> {
        auto encoder = AacEncoder::open(settings);
        if (!encoder)
            return std::unexpected(encoder.error());
        opened.description = (*encoder)->description();
        opened.priming = (*encoder)->priming();
        opened.frame_size = (*encoder)->frame_size();
        return std::unique_ptr<Encoder>(std::move(*encoder));
    },
        std::move(done));
}

void EncoderService::open_mov(const MovSettings& settings, OpenDone done)
{
    open([settings](Opened&) -> std::expected<std::unique_ptr<Encoder>, std::string> {
        auto writer = MovWriter::open(settings);
        if (!writer)
            return std::unexpected(writer.error());
        return std::unique_ptr<Encoder>(std::move(*writer));
    },
        std::move(done), settings.path);
}

std::shared_ptr<EncoderService::Session> EncoderService::find(std::string_view id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

void EncoderService::encode(std::string_view id, std::span<const std::byte> input, std::int64_t index, bool key, ChunksDone done)
{
    auto session = find(id);
    if (!session)
        return done(std::unexpected("unknown encoder " + std::string(id)));
    // The span is captured, not its bytes: the caller's buffer must stay alive until done runs.
    session->worker->post([state = session->state, input, index, key, done = std::move(done)] {
        if (!state->failure.empty() || !state->encoder)
            return done(std::unexpected(state->failure.empty() ? std::string("the encoder is not open") : state->failure));
        auto chunks = state->encoder->encode(input, index, key);
        if (!chunks)
            state->failure = chunks.error();
        done(std::move(chunks));
    });
}

void EncoderService::encode_audio(std::string_view id, std::span<const std::byte> input, ChunksDone done)
{
    auto session = find(id);
    if (!session)
        return done(std::unexpected("unknown encoder " + std::string(id)));
    session->worker->post([state = session->state, input, done = std::move(done)] {
        if (!state->failure.empty() || !state->encoder)
            return done(std::unexpected(state->failure.empty() ? std::string("the encoder is not open") : state->failure));
        auto chunks = state->encoder->encode_audio(input);
        if (!chunks)
            state->failure = chunks.error();
        done(std::move(chunks));
    });
}

void EncoderService::flush(std::string_view id, ChunksDone done)
{
    auto session = find(id);
    if (!session)
        return done(std::unexpected("unknown encoder " + std::string(id)));
    session->worker->post([state = session->state, done = std::move(done)] {
        if (!state->failure.empty() || !state->encoder)
            return done(std::unexpected(state->failure.empty() ? std::string("the encoder is not open") : state->failure));
        auto chunks = state->encoder->flush();
        if (!chunks)
            state->failure = chunks.error();
        else if (!state->file.empty()) {
            // Only a successful flush records the size. A size error stores 0, which finished_file
            // reports as unfinished, as it does for an empty file.
            std::error_code error;
            auto size = std::filesystem::file_size(state->file, error);
            state->file_size = error ? 0 : size;
        }
        done(std::move(chunks));
    });
}

std::expected<std::pair<std::filesystem::path, std::uint64_t>, std::string> EncoderService::finished_file(std::string_view id) const
{
    auto session = find(id);
    if (!session)
        return std::unexpected("unknown encoder " + std::string(id));
    if (session->state->file.empty())
        return std::unexpected(std::string("this encoder writes no file"));
    // Read without waiting on the worker, so a flush still queued leaves 0 here.
    auto size = session->state->file_size.load();
    if (size == 0)
        return std::unexpected(std::string("the file is not finished"));
    return std::pair { session->state->file, size };
}

bool EncoderService::close(std::string_view id)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sessions.find(id);
        // An unknown or already closed id gives false.
        if (it == m_sessions.end())
            return false;
        // Moved out under the lock; posting and stopping happen after the lock is released.
        session = std::move(it->second);
        m_sessions.erase(it);
    }
    // The encoder is freed on its own thread, after the jobs still queued.
    session->worker->post([state = session->state] { release(state); });
    session->worker->stop();
    return true;
}

std::size_t EncoderService::close_all()
{
    std::map<std::string, std::shared_ptr<Session>, std::less<>> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the map in one step under the lock; the sessions are shut down after
        // the lock is released, and the count returned is how many were closed.
        sessions.swap(m_sessions);
    }
    for (auto& [id, session] : sessions) {
        session->worker->post([state = session->state] { release(state); });
        session->worker->stop();
    }
    return sessions.size();
}

std::size_t EncoderService::open_sessions() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

}
