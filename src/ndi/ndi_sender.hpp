#pragma once

// One NDI send instance and the thread that hands it its frames. A real
// runtime compresses each frame inside its send call (milliseconds a frame,
// far longer when it stalls); whoever submits a frame must never wait for
// that, so the call runs here, and at most two more frames wait behind it.

#include "ndi_runtime.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace barsmith::ndi {

// What became of a submitted frame.
enum class FrameFate {
    sent,      // the runtime took it and is done with its pixels
    dropped,   // a newer frame came while it waited: it was never sent
    discarded, // the sender closed while it waited: it was never sent
};

// Told once what became of a frame, on the sender's thread or on the
// thread whose call decided it (a submit that dropped it, a close).
using FrameDone = std::move_only_function<void(FrameFate)>;

struct SubmittedFrame {
    // Stay valid, unchanged, until `done` has been called.
    std::span<const std::byte> pixels;
    FrameDone done;
    // In 100 ns units; the runtime makes one up when there is none.
    std::optional<std::int64_t> timecode {};
};

struct FrameFormat {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t fps_n;
    std::uint32_t fps_d;
};

// What a full queue does with a new frame.
enum class WhenBusy {
    drop_oldest,   // the oldest frame waiting is dropped for the new one
    wait_for_room, // the caller waits until a frame leaves the queue
};

class NdiSender {
public:
    // Frames that may wait behind the send under way. One more than a
    // single frame absorbs the bursts of a page that was held up (it then
    // sends the frames that came due meanwhile at once) where the runtime
    // keeps up on average; a runtime that does not loses the older frames.
    static constexpr std::size_t waiting_frames = 2;

    // Owns `instance` from now on. `runtime_calls` is held around every send
    // and destroy, so that all senders' calls reach the runtime one at a time.
    // `log_id` names the sender in the return check's send log (none when empty).
    NdiSender(const NdiRuntime& runtime, std::mutex& runtime_calls, void* instance, FrameFormat format, std::string log_id = {});
    ~NdiSender();
    NdiSender(const NdiSender&) = delete;
    NdiSender& operator=(const NdiSender&) = delete;

    const FrameFormat& format() const { return m_format; }

    // Queues a frame behind the one being sent. After close() it is
    // discarded at once.
    void submit(SubmittedFrame frame, WhenBusy when_busy = WhenBusy::drop_oldest);

    // Waits for the send under way, discards the frames still waiting,
    // destroys the instance and ends the thread. Later calls do nothing.
    void close();

private:
    void run();
    void send(const SubmittedFrame& frame);
    void log_sent(const SubmittedFrame& frame);

    const NdiRuntime& m_runtime;
    std::mutex& m_runtime_calls;
    void* m_instance;
    const FrameFormat m_format;
    const std::string m_log_id;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SubmittedFrame> m_waiting;
    bool m_closing { false };
    bool m_closed { false };
    std::thread m_thread;
};

} // namespace barsmith::ndi
