#pragma once

// Reads request bodies off the main thread. An 8 MB frame takes 10–30 ms to
// copy out of the web view's body stream; done on the main thread, that time
// blocks the window and every other request. One worker thread reads the
// bodies in the order they were handed in, and each result comes back on the
// main context in that same order, so replies keep the order of the calls.
//
// GIO only (no GTK or WebKit), so that it can be tested on its own.

#include <gio/gio.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace barsmith::shell {

using Body = std::expected<std::vector<std::byte>, std::string>;

// Reads the whole stream into one buffer. `hint` is the length the sender
// announced (0 when unknown): it sizes the buffer once, but the stream alone
// decides the length. A null stream is an empty body.
Body read_whole_stream(GInputStream* stream, size_t hint);

class BodyReader {
public:
    using Done = std::move_only_function<void(Body)>;

    // Results are delivered on `context` (the thread-default main context of
    // the caller when null), which must be iterated by its owner.
    explicit BodyReader(GMainContext* context = nullptr);
    // Waits for reads in progress; results not yet delivered are dropped.
    ~BodyReader();
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    // Takes a reference to `stream`, reads it on the worker thread and calls
    // `done` on the main context. The stream is released on the main context
    // too: its owner may not expect to be finalised on another thread.
    void read(GInputStream* stream, size_t hint, Done done);

    // True when every body handed in has been delivered: a caller may then
    // read a small body at once without overtaking an earlier one.
    bool idle() const { return m_pending == 0; }

private:
    struct Job;
    struct Shared;
    static void run_job(gpointer job, gpointer);

    GMainContext* m_context;
    GThreadPool* m_pool { nullptr };
    Shared* m_shared;
    size_t m_pending { 0 }; // main context only
};

}
