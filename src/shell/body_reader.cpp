#include "body_reader.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

namespace barsmith::shell {

Body read_whole_stream(GInputStream* stream, size_t hint)
{
    std::vector<std::byte> body;
    if (!stream)
        return body;
    // A wrong announcement costs at most this much memory before the body
    // proves it; the reading below is right for any length.
    constexpr size_t largest_hint = size_t(1) << 30;
    body.resize(hint > 0 ? std::min(hint, largest_hint) : 65536);
    size_t filled = 0;
    while (true) {
        g_autoptr(GError) error = nullptr;
        gssize count = 0;
        if (filled < body.size()) {
            count = g_input_stream_read(stream, body.data() + filled, body.size() - filled, nullptr, &error);
            if (count > 0)
                filled += static_cast<size_t>(count);
        } else {
            // Full: probe for more before growing, so a body of the announced
            // length is never reallocated.
            std::byte probe[16384];
            count = g_input_stream_read(stream, probe, sizeof probe, nullptr, &error);
            if (count > 0) {
                body.insert(body.end(), probe, probe + count);
                filled = body.size();
            }
        }
        if (count < 0)
            return std::unexpected(std::string("cannot read the request body: ") + (error ? error->message : "unknown error"));
        if (count == 0)
            break;
    }
    body.resize(filled);
    return body;
}

// What the reader and its pending results share: results that arrive after
// the reader is gone are dropped instead of calling into a dead owner.
struct BodyReader::Shared {
    std::atomic<int> references { 1 };
    std::atomic<bool> alive { true };
    void retain() { references.fetch_add(1); }
    void release()
    {
        if (references.fetch_sub(1) == 1)
            delete this;
    }
};

struct BodyReader::Job {
    BodyReader* reader;   // valid while shared->alive
    GInputStream* stream; // owned
    size_t hint;
    Done done;
    GMainContext* context;
    Shared* shared; // one reference
    Body result;
};

BodyReader::BodyReader(GMainContext* context)
    : m_context(context ? g_main_context_ref(context) : g_main_context_ref_thread_default()),
      m_shared(new Shared)
{
    // One thread: bodies are read strictly one after another, in order.
    m_pool = g_thread_pool_new(&BodyReader::run_job, nullptr, 1, FALSE, nullptr);
}

BodyReader::~BodyReader()
{
    m_shared->alive = false;
    g_thread_pool_free(m_pool, FALSE, TRUE);
    m_shared->release();
    g_main_context_unref(m_context);
}

void BodyReader::read(GInputStream* stream, size_t hint, Done done)
{
    m_shared->retain();
    ++m_pending;
    auto* job = new Job { this, stream ? G_INPUT_STREAM(g_object_ref(stream)) : nullptr, hint, std::move(done), m_context, m_shared, {} };
    g_thread_pool_push(m_pool, job, nullptr);
}

void BodyReader::run_job(gpointer data, gpointer)
{
    auto* job = static_cast<Job*>(data);
    job->result = read_whole_stream(job->stream, job->hint);
    // Sources of one priority run in the order they were attached, so the
    // results reach the main context in the order the bodies were read. (Not
    // g_main_context_invoke: it may run the function right here, on this
    // thread, when the context happens to be free.)
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Job> job(static_cast<Job*>(data));
            if (job->stream)
                g_object_unref(job->stream);
            if (job->shared->alive) {
                --job->reader->m_pending;
                job->done(std::move(job->result));
            }
            job->shared->release();
            return G_SOURCE_REMOVE;
        },
        job, nullptr);
    g_source_attach(source, job->context);
    g_source_unref(source);
}

}
