/*
 * Runs the NDI return check: a finder for source names and at most one Receiver, held in
 * g_receiver under g_mutex. return_start creates the runtime's receive instance and a Receiver
 * whose thread captures frames. Each frame that passes check_received_frame goes to a
 * ReturnAnalysis, and the Receiver copies the figures and a periodic thumbnail into a ReturnStatus
 * under its own mutex. return_status and return_log_to reach the Receiver through g_mutex, and
 * refusals go to the callback set by set_return_log. Starting turns the shared send log on and
 * stopping turns it off, so senders record frames only while a return is analysed.
 */
#include "return_service.hpp"

#include "ndi_runtime.hpp"
#include "receive_checks.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace barsmith::ndi {

namespace {

// How long one capture waits for a frame: the longest a stop waits for the thread.
constexpr std::uint32_t capture_timeout_ms = 100;

// log_line takes only this mutex, not g_mutex, so the receiver thread can report a refusal while
// another thread holds g_mutex.
std::mutex g_log_mutex;
std::function<void(std::string_view)> g_log;

void log_line(std::string_view line)
{
    std::lock_guard lock(g_log_mutex);
    if (g_log)
        g_log(line);
}

// A thumbnail of the picture, nearest pixel, aspect kept.
void make_thumbnail(const PictureView& p, ReturnStatus& status)
{
    // The smaller of the two fit factors is kept, so the thumbnail fits in 160 by 90. A 1920×1080
    // picture gives 1/12 and a full 160×90, while 640×480 gives min(0.25, 0.1875) and 120×90. The
    // max with 1 keeps a very thin picture at least one pixel wide or high.
    const double scale = std::min(double(thumbnail_width) / p.width, double(thumbnail_height) / p.height);
    const auto w = std::max<std::uint32_t>(1, std::uint32_t(p.width * scale));
    const auto h = std::max<std::uint32_t>(1, std::uint32_t(p.height * scale));
    status.thumbnail_width = w;
    status.thumbnail_height = h;
    status.thumbnail.resize(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Each thumbnail pixel takes the source pixel under its centre: at scale 1/12, x = 0
            // maps to 0.5 × 12 = 6. The min keeps rounding from stepping past the last column or
            // row.
            const Rgb c = rgb_at(p, std::min(p.width - 1, std::uint32_t((x + 0.5) / scale)), std::min(p.height - 1, std::uint32_t((y + 0.5) / scale)));
            std::uint8_t* o = &status.thumbnail[(std::size_t(y) * w + x) * 4];
            o[0] = std::uint8_t(c.r);
            o[1] = std::uint8_t(c.g);
            o[2] = std::uint8_t(c.b);
            o[3] = 255;
        }
    }
}

// Owns one receive instance and the thread that captures from it. m_analysis and m_thumbnail_at
// are touched only by that thread. m_mutex guards m_status, m_log and m_logged_at, which other
// threads read or replace.
class Receiver {
public:
    Receiver(const NdiReceiveCalls& calls, void* instance, std::string source)
        : m_calls(calls),
          m_instance(instance),
          m_analysis(send_log())
    {
        m_status.running = true;
        m_status.source = std::move(source);
        // The thread is started last, and m_thread is declared last, so every member the thread
        // uses is built before run begins.
        m_thread = std::thread([this] { run(); });
    }

    ~Receiver()
    {
        // The thread sees the flag after its current capture, which waits at most
        // capture_timeout_ms. The instance is destroyed only after the join, so no capture or free
        // can use it afterwards.
        m_stopping = true;
        m_thread.join();
        m_calls.recv_destroy(m_instance);
        if (m_log)
            std::fclose(m_log);
    }

    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    ReturnStatus status()
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }

    std::expected<void, std::string> log_to(const std::filesystem::path& path)
    {
        // The file is opened and its heading written before the lock is taken, so a slow disk does
        // not hold up the receiver thread or status().
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr)
            return std::unexpected("could not write " + path.string());
        std::fputs(return_log_heading().c_str(), file);
        std::fflush(file);
        std::lock_guard lock(m_mutex);
        if (m_log)
            std::fclose(m_log);
        m_log = file;
        // The first line comes one second after the switch, and an earlier file is closed only
        // once the new one is open.
        m_logged_at = Clock::now();
        return {};
    }

private:
    void run()
    {
        while (!m_stopping) {
            NdiVideoFrameV2 frame {};
            // This returns after at most capture_timeout_ms even with no frame, which is what lets
            // the loop notice m_stopping.
            const std::int32_t type = m_calls.recv_capture(m_instance, &frame, nullptr, nullptr, capture_timeout_ms);
            // A line a second, frames or not: a soak log shows an outage too.
            write_log_line();
            if (type != frame_type_video)
                continue;
            const Clock::time_point arrived = Clock::now();
            // A frame that fails the checks is counted as refused and never reaches the analysis.
            const std::expected<PictureView, std::string> picture = check_received_frame(frame);
            if (picture)
                take(*picture, arrived);
            else
                refuse(picture.error());
            // Handed back whatever the checks said: the runtime owns it.
            m_calls.recv_free_video(m_instance, &frame);
        }
    }

    void take(const PictureView& picture, Clock::time_point arrived)
    {
        // The analysis runs without m_mutex held, so status() never waits for a frame to be
        // analysed.
        m_analysis.analyse(picture, arrived);
        // A thumbnail twice a second is all the panel shows.
        const bool thumbnail_due = arrived - m_thumbnail_at >= std::chrono::milliseconds(500);
        // The thumbnail is built into a local status outside the lock and only moved in under it.
        // When none is due, the last one stays.
        ReturnStatus thumbnail;
        if (thumbnail_due) {
            make_thumbnail(picture, thumbnail);
            m_thumbnail_at = arrived;
        }
        std::lock_guard lock(m_mutex);
        m_status.figures = m_analysis.figures();
        if (thumbnail_due) {
            m_status.thumbnail_width = thumbnail.thumbnail_width;
            m_status.thumbnail_height = thumbnail.thumbnail_height;
            m_status.thumbnail = std::move(thumbnail.thumbnail);
        }
    }

    void write_log_line()
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (m_log == nullptr || now - m_logged_at < std::chrono::seconds(1))
            return;
        // Stepping m_logged_at by one second, rather than setting it to now, keeps the lines on a
        // one-second grid. After a longer stall, each following pass writes one line until it has
        // caught up.
        m_logged_at += std::chrono::seconds(1);
        std::fputs(return_log_line(m_status, std::chrono::system_clock::now()).c_str(), m_log);
        std::fflush(m_log);
    }

    void refuse(const std::string& why)
    {
        bool changed;
        {
            std::lock_guard lock(m_mutex);
            // refused counts every refused frame, while refusal keeps only the latest reason.
            ++m_status.refused;
            changed = m_status.refusal != why;
            m_status.refusal = why;
        }
        // Each new reason once, not once a frame.
        if (changed)
            log_line("NDI return " + m_status.source + ": " + why);
    }

    const NdiReceiveCalls& m_calls;
    void* const m_instance;
    ReturnAnalysis m_analysis;
    Clock::time_point m_thumbnail_at {};
    std::atomic<bool> m_stopping { false };
    std::mutex m_mutex;
    ReturnStatus m_status;
    std::FILE* m_log { nullptr };
    Clock::time_point m_logged_at {};
    std::thread m_thread;
};

// g_mutex guards the finder and the receiver, so a start, stop, status or log call sees either the
// old receiver or the new one.
std::mutex g_mutex;
void* g_finder = nullptr;
std::unique_ptr<Receiver> g_receiver;

std::expected<const NdiReceiveCalls*, std::string> receive_calls()
{
    const NdiRuntime* runtime = ndi_runtime();
    if (runtime == nullptr)
        return std::unexpected(std::string("NDI runtime not found"));
    if (!runtime->receive)
        return std::unexpected(std::string("this NDI runtime cannot receive"));
    // This points into the runtime's own set of receive calls, which the Receiver then keeps by
    // reference.
    return &*runtime->receive;
}

} // namespace

void set_return_log(std::function<void(std::string_view)> log)
{
    std::lock_guard lock(g_log_mutex);
    g_log = std::move(log);
}

std::expected<std::vector<std::string>, std::string> return_sources()
{
    auto calls = receive_calls();
    if (!calls)
        return std::unexpected(calls.error());
    std::lock_guard lock(g_mutex);
    if (g_finder == nullptr) {
        const NdiFindCreateDescriptor descriptor { .show_local_sources = true, .groups = nullptr, .extra_ips = nullptr };
        g_finder = (*calls)->find_create(&descriptor);
        if (g_finder == nullptr)
            return std::unexpected(std::string("NDI source discovery could not start"));
    }
    std::uint32_t count = 0;
    const NdiSource* sources = (*calls)->find_sources(g_finder, &count);
    // A discovery error is both logged and returned to the caller.
    auto names = check_found_sources(sources, count);
    if (!names)
        log_line(names.error());
    return names;
}

std::expected<void, std::string> return_start(std::string_view source)
{
    auto calls = receive_calls();
    if (!calls)
        return std::unexpected(calls.error());
    // The name is bounded by max_source_name before it is copied into the descriptor.
    if (source.empty() || source.size() > max_source_name)
        return std::unexpected(std::string("no NDI source named"));
    const std::string name(source);
    const NdiRecvCreateV3Descriptor descriptor {
        .source_to_connect_to = { .ndi_name = name.c_str(), .url_address = nullptr },
        .color_format = recv_color_format_uyvy_rgba,
        .bandwidth = recv_bandwidth_highest,
        .allow_video_fields = false,
        .ndi_recv_name = "Barsmith return check",
    };
    // old is declared before the lock, so the replaced Receiver is destroyed, and its thread
    // joined, after the lock is released. It is taken out before recv_create, so it stops even
    // when the new instance cannot be created.
    std::unique_ptr<Receiver> old;
    std::lock_guard lock(g_mutex);
    old = std::move(g_receiver);
    void* instance = (*calls)->recv_create(&descriptor);
    if (instance == nullptr)
        return std::unexpected("could not receive " + name);
    // The log is enabled before the new thread starts, so senders are recording by the time any
    // return of theirs can be matched.
    send_log().set_enabled(true);
    g_receiver = std::make_unique<Receiver>(**calls, instance, name);
    return {};
}

void return_stop()
{
    std::unique_ptr<Receiver> old;
    {
        std::lock_guard lock(g_mutex);
        old = std::move(g_receiver);
        send_log().set_enabled(false);
    }
    // Joined outside the lock: a status call does not wait for the capture.
}

std::string return_log_heading()
{
    return "time,latency_ms,dropped,repeated,psnr_db\n";
}

std::string return_log_line(const ReturnStatus& status, std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc {};
    // gmtime_r fills a local tm instead of a shared static one, since any thread may build a line.
    gmtime_r(&seconds, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const ReturnFigures& f = status.figures;
    char latency[32] = "";
    // Latency is written only while the last frame's code was matched, and PSNR only for a finite
    // value of a frame that was not exact; otherwise the field stays empty. A status with 40 ms
    // latency, 3 dropped, 0 repeated and an exact picture gives the time, then ,40.0,3,0, and an
    // empty last field.
    if (f.latency_ms && f.code_seen)
        std::snprintf(latency, sizeof latency, "%.1f", *f.latency_ms);
    char psnr[32] = "";
    if (f.psnr_db && std::isfinite(*f.psnr_db) && f.exact == false)
        std::snprintf(psnr, sizeof psnr, "%.1f", *f.psnr_db);
    return std::string(time) + "," + latency + "," + std::to_string(f.dropped) + "," + std::to_string(f.repeated) + "," + psnr + "\n";
}

std::expected<void, std::string> return_log_to(const std::filesystem::path& path)
{
    // The lock is held across the call, so the receiver cannot be replaced or destroyed while its
    // file is switched.
    std::lock_guard lock(g_mutex);
    if (!g_receiver)
        return std::unexpected(std::string("no return is being checked"));
    return g_receiver->log_to(path);
}

ReturnStatus return_status()
{
    std::lock_guard lock(g_mutex);
    // With no receiver, the status is a default one: running false, no source and default figures.
    if (!g_receiver)
        return {};
    return g_receiver->status();
}

} // namespace barsmith::ndi
