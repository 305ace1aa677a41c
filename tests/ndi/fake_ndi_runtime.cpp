// A stand-in for the NDI runtime: exports the sending entry points the host
// uses and records what it receives; fake_ndi_receive.cpp adds finding and
// receiving. Built in several variants (see
// CMakeLists.txt):
//   FAKE_NDI_VARIANT        the tag appended to the trail file at initialise
//   FAKE_NDI_INIT_FAILS     NDIlib_initialize always returns false
//   FAKE_NDI_NO_SEND_VIDEO  NDIlib_send_send_video_v2 is not exported
// Environment, read at initialise time:
//   BARSMITH_FAKE_NDI_TRAIL   a file to which every call appends one line, so a
//                             test in another process can follow it:
//                               <variant tag>                   NDIlib_initialize
//                               create <n> <name>               NDIlib_send_create
//                               destroy <n>                     NDIlib_send_destroy
//                               send <n> <w>x<h> <fpsN>/<fpsD> <stride> <fnv1a-64 hex> [tc=<timecode>]
//   BARSMITH_FAKE_NDI_REFUSE  when set and not empty, NDIlib_initialize returns false
//   BARSMITH_FAKE_NDI_QUIET   when set and not empty, only the counters are kept
//                             (no event list, no digest): for benchmarks
//   BARSMITH_FAKE_NDI_TIMES   a file to which every send appends "<n> <ns>": the
//                             instance and the monotonic clock in nanoseconds
//                             when the frame arrived (for benchmarks; no digest)
//   BARSMITH_FAKE_NDI_SEND_MS milliseconds each send takes (a whole number, 0 when
//                             unset), as a real runtime compressing every frame
//                             inside its send call would

#include "fake_ndi_receive.hpp"
#include "fake_ndi_record.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define FAKE_NDI_EXPORT extern "C" __attribute__((visibility("default")))

using barsmith::ndi::NdiSendCreateDescriptor;
using barsmith::ndi::NdiVideoFrameV2;

namespace {

struct FakeInstance {
    std::uint64_t id;
    std::atomic<bool> live { true };
};

std::atomic<std::uint64_t> g_initialize_calls;
std::atomic<std::uint64_t> g_creates;
std::atomic<std::uint64_t> g_destroys;
std::atomic<std::uint64_t> g_sends;
std::atomic<std::uint64_t> g_overlapping_calls;
std::atomic<std::uint64_t> g_bad_instance_uses;
std::atomic<int> g_busy;
std::atomic<bool> g_recording { true };
std::atomic<bool> g_create_fails { false };
std::atomic<bool> g_quiet { false };
std::atomic<int> g_send_ms { 0 };

// Sends wait here while a test holds them, as a runtime that stalls would.
std::mutex g_gate_mutex;
std::condition_variable g_gate_opened;
bool g_gate_held = false;
std::atomic<std::uint64_t> g_sends_held;

std::mutex g_events_mutex;
std::vector<FakeNdiEvent> g_events;
// Set by NDIlib_initialize, which runs again when the program loads another
// part of the runtime (receiving) while senders append from their threads.
std::mutex g_trail_mutex;
std::string g_trail_path;
std::FILE* g_times = nullptr; // opened once, by NDIlib_initialize; never closed

[[maybe_unused]] void note_arrival(std::uint64_t instance)
{
    if (g_times == nullptr)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ns = static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
    std::fprintf(g_times, "%llu %llu\n", static_cast<unsigned long long>(instance), ns);
    std::fflush(g_times);
}

void append_to_trail(const std::string& line)
{
    std::lock_guard lock(g_trail_mutex);
    if (g_trail_path.empty())
        return;
    if (std::FILE* file = std::fopen(g_trail_path.c_str(), "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

void record(const FakeNdiEvent& event)
{
    if (!g_recording.load(std::memory_order_relaxed) || g_quiet.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(g_events_mutex);
    g_events.push_back(event);
    {
        std::lock_guard trail(g_trail_mutex);
        if (g_trail_path.empty())
            return;
    }
    const std::string instance = std::to_string(event.instance);
    switch (event.kind) {
    case FakeNdiEventKind::Create:
        append_to_trail("create " + instance + " " + event.name);
        break;
    case FakeNdiEventKind::Destroy:
        append_to_trail("destroy " + instance);
        break;
    case FakeNdiEventKind::Send: {
        const NdiVideoFrameV2& frame = event.frame;
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(event.frame_digest));
        append_to_trail("send " + instance + " " + std::to_string(frame.x_resolution) + "x"
            + std::to_string(frame.y_resolution) + " " + std::to_string(frame.frame_rate_n) + "/"
            + std::to_string(frame.frame_rate_d) + " " + std::to_string(frame.line_stride_in_bytes) + " " + digest
            + (frame.timecode == barsmith::ndi::timecode_synthesize ? std::string() : " tc=" + std::to_string(frame.timecode)));
        break;
    }
    }
}

// Sends and destroys must reach the runtime one at a time.
class ExclusiveCall {
public:
    ExclusiveCall()
    {
        if (g_busy.fetch_add(1, std::memory_order_relaxed) != 0)
            g_overlapping_calls.fetch_add(1, std::memory_order_relaxed);
    }
    ~ExclusiveCall() { g_busy.fetch_sub(1, std::memory_order_relaxed); }
};

// Instances are never freed, so a use after destroy is seen, not undefined.
bool is_live(void* instance)
{
    if (instance != nullptr && static_cast<FakeInstance*>(instance)->live.load(std::memory_order_relaxed))
        return true;
    g_bad_instance_uses.fetch_add(1, std::memory_order_relaxed);
    return false;
}

[[maybe_unused]] void take_time()
{
    {
        std::unique_lock lock(g_gate_mutex);
        if (g_gate_held) {
            g_sends_held.fetch_add(1);
            g_gate_opened.wait(lock, [] { return !g_gate_held; });
            g_sends_held.fetch_sub(1);
        }
    }
    if (const int ms = g_send_ms.load(std::memory_order_relaxed); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

FAKE_NDI_EXPORT bool NDIlib_initialize()
{
    g_initialize_calls.fetch_add(1);
    const char* trail = std::getenv("BARSMITH_FAKE_NDI_TRAIL");
    {
        std::lock_guard lock(g_trail_mutex);
        g_trail_path = trail != nullptr ? trail : "";
    }
    append_to_trail(FAKE_NDI_VARIANT);
    const char* quiet = std::getenv("BARSMITH_FAKE_NDI_QUIET");
    g_quiet.store(quiet != nullptr && *quiet != '\0');
    const char* send_ms = std::getenv("BARSMITH_FAKE_NDI_SEND_MS");
    g_send_ms.store(send_ms != nullptr ? std::max(0, std::atoi(send_ms)) : 0);
    const char* times = std::getenv("BARSMITH_FAKE_NDI_TIMES");
    if (times != nullptr && *times != '\0' && g_times == nullptr)
        g_times = std::fopen(times, "a");
#ifdef FAKE_NDI_INIT_FAILS
    return false;
#else
    const char* refuse = std::getenv("BARSMITH_FAKE_NDI_REFUSE");
    return refuse == nullptr || *refuse == '\0';
#endif
}

FAKE_NDI_EXPORT void* NDIlib_send_create(const NdiSendCreateDescriptor* descriptor)
{
    if (descriptor == nullptr || g_create_fails.load())
        return nullptr;
    auto* instance = new FakeInstance { g_creates.fetch_add(1, std::memory_order_relaxed) + 1 };
    FakeNdiEvent event {};
    event.kind = FakeNdiEventKind::Create;
    event.instance = instance->id;
    if (descriptor->source_name != nullptr) {
        const std::size_t length = std::strlen(descriptor->source_name);
        event.name_truncated = length >= sizeof event.name;
        std::memcpy(event.name, descriptor->source_name, std::min(length, sizeof event.name - 1));
    }
    event.groups_null = descriptor->groups == nullptr;
    event.clock_video = descriptor->clock_video;
    event.clock_audio = descriptor->clock_audio;
    record(event);
    fake_ndi_source_created(instance, descriptor->source_name);
    return instance;
}

FAKE_NDI_EXPORT void NDIlib_send_destroy(void* instance)
{
    ExclusiveCall exclusive;
    if (!is_live(instance))
        return;
    auto* fake = static_cast<FakeInstance*>(instance);
    fake->live.store(false, std::memory_order_relaxed);
    fake_ndi_source_destroyed(instance);
    g_destroys.fetch_add(1, std::memory_order_relaxed);
    FakeNdiEvent event {};
    event.kind = FakeNdiEventKind::Destroy;
    event.instance = fake->id;
    record(event);
}

#ifndef FAKE_NDI_NO_SEND_VIDEO
FAKE_NDI_EXPORT void NDIlib_send_send_video_v2(void* instance, const NdiVideoFrameV2* frame)
{
    ExclusiveCall exclusive;
    if (!is_live(instance) || frame == nullptr)
        return;
    take_time();
    g_sends.fetch_add(1, std::memory_order_relaxed);
    note_arrival(static_cast<FakeInstance*>(instance)->id);
    FakeNdiEvent event {};
    event.kind = FakeNdiEventKind::Send;
    event.instance = static_cast<FakeInstance*>(instance)->id;
    event.frame = *frame;
    // Read every byte the descriptor promises, as the real runtime would.
    if (!g_quiet.load(std::memory_order_relaxed) && frame->data != nullptr && frame->line_stride_in_bytes > 0 && frame->y_resolution > 0) {
        event.frame_bytes = std::uint64_t(frame->line_stride_in_bytes) * std::uint64_t(frame->y_resolution);
        event.frame_digest = fake_ndi_digest(frame->data, event.frame_bytes);
    }
    record(event);
    fake_ndi_source_sent(instance, *frame);
}
#endif

FAKE_NDI_EXPORT std::size_t fake_ndi_event_count()
{
    std::lock_guard lock(g_events_mutex);
    return g_events.size();
}

FAKE_NDI_EXPORT bool fake_ndi_event(std::size_t index, FakeNdiEvent* out)
{
    std::lock_guard lock(g_events_mutex);
    if (index >= g_events.size())
        return false;
    *out = g_events[index];
    return true;
}

FAKE_NDI_EXPORT void fake_ndi_counters(FakeNdiCounters* out)
{
    *out = FakeNdiCounters {
        g_initialize_calls.load(),
        g_creates.load(),
        g_destroys.load(),
        g_sends.load(),
        g_overlapping_calls.load(),
        g_bad_instance_uses.load(),
        g_sends_held.load(),
    };
}

// Off: only the counters are kept, with no lock taken inside the runtime, so
// that a race detector watching the host is not silenced by our own locking.
FAKE_NDI_EXPORT void fake_ndi_set_recording(bool on)
{
    g_recording.store(on);
}

FAKE_NDI_EXPORT void fake_ndi_set_create_fails(bool fails)
{
    g_create_fails.store(fails);
}

// Held: every send waits inside the runtime until the hold is let go.
FAKE_NDI_EXPORT void fake_ndi_hold_sends(bool held)
{
    {
        std::lock_guard lock(g_gate_mutex);
        g_gate_held = held;
    }
    g_gate_opened.notify_all();
}
