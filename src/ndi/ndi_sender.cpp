/*
 * Sends frames to one NDI send instance from a worker thread fed through a bounded queue. submit
 * enqueues, either blocking for room or dropping the oldest frame; run takes frames one at a time,
 * sends them and answers their done callbacks with sent. close discards whatever still waits,
 * joins the worker and destroys the instance. Calls into the runtime hold runtime_calls, a mutex
 * shared with other users of the runtime.
 */
#include "ndi_sender.hpp"

#include "send_log.hpp"

#include <utility>

namespace barsmith::ndi {

// The worker starts running run() as m_thread is constructed and runs until close.
NdiSender::NdiSender(const NdiRuntime& runtime, std::mutex& runtime_calls, void* instance, FrameFormat format, std::string log_id)
    : m_runtime(runtime),
      m_runtime_calls(runtime_calls),
      m_instance(instance),
      m_format(format),
      m_log_id(std::move(log_id)),
      m_thread([this] { run(); })
{
}

NdiSender::~NdiSender()
{
    // close ignores repeat calls, so an explicit close before destruction does no double teardown.
    close();
}

void NdiSender::submit(SubmittedFrame frame, WhenBusy when_busy)
{
    std::optional<SubmittedFrame> answered_now;
    // The fate applies to the frame answered now: the oldest frame pushed out (dropped) or, after
    // close, the submitted one (discarded).
    FrameFate fate = FrameFate::dropped;
    {
        std::unique_lock lock(m_mutex);
        if (when_busy == WhenBusy::wait_for_room)
            m_changed.wait(lock, [this] { return m_waiting.size() < waiting_frames || m_closing; });
        if (m_closing) {
            answered_now = std::move(frame);
            fate = FrameFate::discarded;
        } else {
            // When the queue is full and the caller did not wait, the oldest frame is dropped to
            // make room, so the newest frames win.
            if (m_waiting.size() == waiting_frames) {
                answered_now = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            m_waiting.push_back(std::move(frame));
            m_changed.notify_all();
        }
    }
    // Answered outside the lock: an answer may take locks of its own.
    if (answered_now && answered_now->done)
        answered_now->done(fate);
}

void NdiSender::close()
{
    std::deque<SubmittedFrame> waiting;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        m_closing = true;
        // The waiting frames are taken out under the lock and answered after it, as discarded.
        waiting.swap(m_waiting);
        m_changed.notify_all();
    }
    for (SubmittedFrame& frame : waiting) {
        if (frame.done)
            frame.done(FrameFate::discarded);
    }
    waiting.clear();
    // The send under way finishes first: the runtime may still read its pixels.
    m_thread.join();
    // The instance is destroyed only after the join, so no send can still use it; the shared lock
    // keeps other runtime calls out.
    std::lock_guard calls(m_runtime_calls);
    m_runtime.send_destroy(m_instance);
}

void NdiSender::run()
{
    for (;;) {
        SubmittedFrame frame;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_closing; });
            // Frames still queued at closing were already taken by close, so returning here leaves
            // none unanswered.
            if (m_closing)
                return;
            frame = std::move(m_waiting.front());
            m_waiting.pop_front();
            // Room for the next one: a caller waiting for it may go on.
            m_changed.notify_all();
        }
        log_sent(frame);
        send(frame);
        if (frame.done)
            frame.done(FrameFate::sent);
    }
}

void NdiSender::log_sent(const SubmittedFrame& frame)
{
    // Only while a return is checked; before the send, so the entry is there
    // before the runtime can hand the frame back.
    SendLog& log = send_log();
    if (m_log_id.empty() || !log.enabled())
        return;
    const PictureView picture {
        .data = reinterpret_cast<const std::uint8_t*>(frame.pixels.data()),
        .width = m_format.width,
        .height = m_format.height,
        .stride = std::size_t(m_format.width) * 4,
        .format = PixelFormat::rgba,
    };
    // A pixel buffer shorter than width×height×4 bytes is not logged.
    if (frame.pixels.size() < picture.stride * picture.height)
        return;
    // A zero denominator is treated as 1, so the rate never divides by zero.
    log.record(m_log_id, picture, double(m_format.fps_n) / double(m_format.fps_d == 0 ? 1 : m_format.fps_d));
}

void NdiSender::send(const SubmittedFrame& submitted)
{
    // Pixels are tightly packed RGBA, four bytes a pixel; a frame without a timecode asks the
    // runtime to synthesise one.
    const NdiVideoFrameV2 frame {
        .x_resolution = static_cast<std::int32_t>(m_format.width),
        .y_resolution = static_cast<std::int32_t>(m_format.height),
        .fourcc = fourcc_rgba,
        .frame_rate_n = static_cast<std::int32_t>(m_format.fps_n),
        .frame_rate_d = static_cast<std::int32_t>(m_format.fps_d),
        .picture_aspect_ratio = 0.0f,
        .frame_format_type = frame_format_progressive,
        .timecode = submitted.timecode.value_or(timecode_synthesize),
        .data = reinterpret_cast<const std::uint8_t*>(submitted.pixels.data()),
        .line_stride_in_bytes = static_cast<std::int32_t>(m_format.width * 4u),
        .metadata = nullptr,
        .timestamp = 0,
    };
    // The send runs under the shared lock, and run answers done(sent) only after this call
    // returns.
    std::lock_guard calls(m_runtime_calls);
    m_runtime.send_video(m_instance, &frame);
}

} // namespace barsmith::ndi
