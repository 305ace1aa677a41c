// Cost of the return check in the host: CPU per analysed 1080p50 return frame
// while two 1080p50 senders run through the stand-in runtime, the senders'
// own cost of logging what they send, and the frames the senders skipped.
// Prints figures; asserts nothing.

#include "fake_runtime_probe.hpp"
#include "frame_code_picture.hpp"
#include "ndi_service.hpp"
#include "return_service.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace barsmith::ndi;
using namespace std::chrono_literals;

namespace {

// CPU time of the calling thread only, in milliseconds, so time spent asleep or in other threads
// is not counted.
double thread_cpu_ms()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sorts its own copy; for an even count this is the upper of the two middle values, and an empty
// list gives 0. With 25 samples it is the 13th smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The analysis alone, on this thread: CPU per 1080p frame, exact and scaled.
void analysis_alone()
{
    SendLog log;
    log.set_enabled(true);
    std::vector<testing::Image> frames;
    // Frames are drawn before any timing so drawing is not counted; frame n is later stamped n ×
    // 20 ms, a 50 fps clock.
    for (std::uint32_t n = 0; n < 25; ++n)
        frames.push_back(testing::coded_image(1920, 1080, n, 523));
    std::vector<double> record_ms;
    for (std::uint32_t n = 0; n < 25; ++n) {
        const double start = thread_cpu_ms();
        log.record("out-1", frames[n].view(), 50.0, Clock::time_point {} + n * 20ms);
        record_ms.push_back(thread_cpu_ms() - start);
    }
    for (const bool scaled : { false, true }) {
        // Each pass starts with a fresh ReturnAnalysis over the same 25 logged frames.
        ReturnAnalysis analysis(log);
        std::vector<double> ms;
        for (std::uint32_t n = 0; n < 25; ++n) {
            const testing::Image got = scaled ? testing::scaled(frames[n], 1280, 720) : frames[n];
            const double start = thread_cpu_ms();
            // Each frame is analysed three frame periods after it was logged: frame 0, logged at 0
            // ms, is analysed at 60 ms.
            analysis.analyse(got.view(), Clock::time_point {} + (n + 3) * 20ms);
            ms.push_back(thread_cpu_ms() - start);
        }
        std::printf("analysis of a 1080p return frame (%s): median %.2f ms CPU\n", scaled ? "scaled to 720p" : "exact", median(ms));
    }
    std::printf("send log entry of a 1080p frame (sender's thread): median %.2f ms CPU\n", median(record_ms));
}

// Two senders at 50 fps, one returned through the stand-in, for `seconds`.
void live(int seconds, bool checked)
{
    ndi_start("out-1", "BENCH 1", 1920, 1080, 50, 1);
    ndi_start("out-2", "BENCH 2", 1920, 1080, 50, 1);
    const testing::Image a = testing::coded_image(1920, 1080, 1, frame_code_sender_id("out-1"));
    const testing::Image b = testing::coded_image(1920, 1080, 1, frame_code_sender_id("out-2"));
    // Both sender threads and the fate callbacks update these counters, hence atomics.
    std::atomic<std::uint64_t> skipped { 0 }, sent { 0 };
    auto sender = [&](const char* id, const testing::Image& img) {
        const auto* bytes = reinterpret_cast<const std::byte*>(img.rgba.data());
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < seconds * 50; ++n) {
            (void)ndi_frame(id, std::span(bytes, img.rgba.size()), [&](FrameFate fate) {
                (fate == FrameFate::sent ? sent : skipped).fetch_add(1);
            });
            // Sleeping to an absolute deadline keeps 50 fps without drift: frame n + 1 goes out no
            // earlier than start + (n + 1) × 20 ms, and a slow call only shortens the next sleep.
            std::this_thread::sleep_until(start + (n + 1) * 20ms);
        }
    };
    // Only the first sender is checked; the unchecked pass runs no receiver and gives the
    // baseline.
    if (checked && !return_start("BENCH 1"))
        std::printf("the return check did not start\n");
    std::thread t1(sender, "out-1", std::cref(a)), t2(sender, "out-2", std::cref(b));
    t1.join();
    t2.join();
    // A short wait after the last frame before the status is read, so frames still coming back can
    // be counted.
    std::this_thread::sleep_for(200ms);
    const ReturnStatus status = return_status();
    return_stop();
    ndi_stop_all();
    std::printf("two 1080p50 senders for %d s, %s: %llu frames sent, %llu skipped by the senders; %llu returned, %llu matched\n", seconds,
        checked ? "one returned and analysed" : "no return check",
        (unsigned long long)sent.load(), (unsigned long long)skipped.load(), (unsigned long long)status.figures.frames,
        (unsigned long long)status.figures.coded_frames);
}

} // namespace

int main()
{
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", fake_ndi::good_folder);
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_QUIET", "1");
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_DELAY", "3");
    if (ndi_status() != "ok") {
        std::printf("stand-in runtime not found\n");
        return 1;
    }
    analysis_alone();
    for (const bool checked : { false, true }) {
        timespec before {}, after {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        live(10, checked);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        // Process CPU over a 10 s run divided by 100 gives percent of one core: 5000 ms of CPU
        // becomes 5000 / 100 = 50%. The divisor holds only because live runs for 10 seconds.
        std::printf("  process CPU: %.1f%% of one core (senders, stand-in runtime%s)\n",
            ((after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6) / 100.0, checked ? ", receiver" : "");
    }
    return 0;
}
