// The stand-in runtime's finding and receiving: the sources it finds are the
// send instances of this process, and a receiver hands back the frames sent
// to its source, changed as the environment asks (read when the receiver is
// created), so that every figure of the return check can be tested end to end:
//   BARSMITH_FAKE_NDI_RETURN_DELAY    frames each frame is held back (0)
//   BARSMITH_FAKE_NDI_RETURN_DROP     every Nth frame is never handed back
//   BARSMITH_FAKE_NDI_RETURN_REPEAT   every Nth frame is handed back twice
//   BARSMITH_FAKE_NDI_RETURN_SIZE     "<w>x<h>": scaled to that size (bilinear)
//   BARSMITH_FAKE_NDI_RETURN_SHIFT    pixels to the right (negative: left)
//   BARSMITH_FAKE_NDI_RETURN_COLOUR   "limited" (16–235) or "swap" (red and blue)
//   BARSMITH_FAKE_NDI_RETURN_FORMAT   "RGBA" (default), "BGRA" or "UYVY"
//   BARSMITH_FAKE_NDI_RETURN_HOSTILE  every frame's descriptor spoilt: "zero-size",
//                                     "huge", "bad-stride", "null-data", "format"

#include "fake_ndi_receive.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_NDI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace barsmith::ndi;

namespace {

struct Knobs {
    int delay = 0;
    int drop = 0;
    int repeat = 0;
    int width = 0, height = 0;
    int shift = 0;
    std::string colour, format = "RGBA", hostile;
};

int env_int(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

std::string env_text(const char* name, std::string fallback = {})
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

Knobs read_knobs()
{
    Knobs k;
    k.delay = std::max(0, env_int("BARSMITH_FAKE_NDI_RETURN_DELAY"));
    k.drop = std::max(0, env_int("BARSMITH_FAKE_NDI_RETURN_DROP"));
    k.repeat = std::max(0, env_int("BARSMITH_FAKE_NDI_RETURN_REPEAT"));
    const std::string size = env_text("BARSMITH_FAKE_NDI_RETURN_SIZE");
    if (auto x = size.find('x'); x != std::string::npos) {
        k.width = std::atoi(size.substr(0, x).c_str());
        k.height = std::atoi(size.substr(x + 1).c_str());
    }
    k.shift = env_int("BARSMITH_FAKE_NDI_RETURN_SHIFT");
    k.colour = env_text("BARSMITH_FAKE_NDI_RETURN_COLOUR");
    k.format = env_text("BARSMITH_FAKE_NDI_RETURN_FORMAT", "RGBA");
    k.hostile = env_text("BARSMITH_FAKE_NDI_RETURN_HOSTILE");
    return k;
}

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct Handed {
    NdiVideoFrameV2 descriptor {};
    std::vector<std::uint8_t> bytes;
};

struct Receiver {
    std::string source;
    Knobs knobs;
    std::deque<Frame> held;
    std::deque<std::unique_ptr<Handed>> ready;
    std::vector<std::unique_ptr<Handed>> out; // handed to the host, not yet freed
    std::uint64_t passed = 0;
    bool live = true;
};

std::mutex g_mutex;
std::condition_variable g_arrived;
std::vector<std::pair<void*, std::string>> g_sources; // send instance → name
std::vector<std::unique_ptr<Receiver>> g_receivers;
// What the last find handed out stays valid until the next one.
std::vector<std::string> g_found_names;
std::vector<NdiSource> g_found;

// Bilinear, pixel centres at half pixels, as video scalers sample.
std::uint8_t sample(const Frame& in, double fx, double fy, int c)
{
    fx = std::clamp(fx, 0.0, double(in.width - 1));
    fy = std::clamp(fy, 0.0, double(in.height - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, in.width - 1), y1 = std::min(y0 + 1, in.height - 1);
    const double ax = fx - x0, ay = fy - y0;
    auto at = [&](int x, int y) { return double(in.rgba[(std::size_t(y) * in.width + x) * 4 + c]); };
    const double v = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x1, y0)) + ay * ((1 - ax) * at(x0, y1) + ax * at(x1, y1));
    return std::uint8_t(v + 0.5);
}

Frame changed(const Frame& in, const Knobs& k)
{
    Frame out;
    out.width = k.width > 0 ? k.width : in.width;
    out.height = k.height > 0 ? k.height : in.height;
    out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
    const bool same = out.width == in.width && out.height == in.height;
    const double sx = double(in.width) / out.width, sy = double(in.height) / out.height;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int tx = x - k.shift;
            std::uint8_t* o = &out.rgba[(std::size_t(y) * out.width + x) * 4];
            o[3] = 255;
            if (tx < 0 || tx >= out.width)
                continue;
            if (same)
                std::memcpy(o, &in.rgba[(std::size_t(y) * in.width + tx) * 4], 4);
            else
                for (int c = 0; c < 3; ++c)
                    o[c] = sample(in, (tx + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5, c);
            if (k.colour == "limited")
                for (int c = 0; c < 3; ++c)
                    o[c] = std::uint8_t(16 + o[c] * 219 / 255);
            else if (k.colour == "swap")
                std::swap(o[0], o[2]);
        }
    }
    return out;
}

std::unique_ptr<Handed> handed(const Frame& f, const Knobs& k)
{
    auto h = std::make_unique<Handed>();
    NdiVideoFrameV2& d = h->descriptor;
    d.x_resolution = f.width;
    d.y_resolution = f.height;
    d.frame_rate_n = 50;
    d.frame_rate_d = 1;
    d.frame_format_type = frame_format_progressive;
    if (k.format == "UYVY") {
        h->bytes.resize(std::size_t(f.width) * f.height * 2);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x + 1 < f.width; x += 2) {
                const std::uint8_t* p = &f.rgba[(std::size_t(y) * f.width + x) * 4];
                auto luma = [](const std::uint8_t* q) { return 0.2126 * q[0] + 0.7152 * q[1] + 0.0722 * q[2]; };
                const double l0 = luma(p), l1 = luma(p + 4);
                const double cb = ((p[2] - l0) + (p[6] - l1)) / 2 / 1.8556, cr = ((p[0] - l0) + (p[4] - l1)) / 2 / 1.5748;
                std::uint8_t* o = &h->bytes[(std::size_t(y) * f.width + x) * 2];
                o[0] = std::uint8_t(std::clamp(128 + cb * 224 / 255, 0.0, 255.0));
                o[1] = std::uint8_t(16 + l0 * 219 / 255);
                o[2] = std::uint8_t(std::clamp(128 + cr * 224 / 255, 0.0, 255.0));
                o[3] = std::uint8_t(16 + l1 * 219 / 255);
            }
        d.fourcc = fourcc_uyvy;
        d.line_stride_in_bytes = f.width * 2;
    } else {
        h->bytes = f.rgba;
        d.fourcc = fourcc_rgba;
        if (k.format == "BGRA") {
            for (std::size_t i = 0; i < h->bytes.size(); i += 4)
                std::swap(h->bytes[i], h->bytes[i + 2]);
            d.fourcc = fourcc_bgra;
        }
        d.line_stride_in_bytes = f.width * 4;
    }
    d.data = h->bytes.data();
    if (k.hostile == "zero-size")
        d.x_resolution = 0;
    else if (k.hostile == "huge")
        d.x_resolution = d.y_resolution = 1 << 30;
    else if (k.hostile == "bad-stride")
        d.line_stride_in_bytes = 3;
    else if (k.hostile == "null-data")
        d.data = nullptr;
    else if (k.hostile == "format")
        d.fourcc = 0x32315659; // "YV12"
    return h;
}

} // namespace

void fake_ndi_source_created(void* instance, const char* name)
{
    std::lock_guard lock(g_mutex);
    g_sources.emplace_back(instance, name ? name : "");
}

void fake_ndi_source_destroyed(void* instance)
{
    std::lock_guard lock(g_mutex);
    std::erase_if(g_sources, [&](const auto& s) { return s.first == instance; });
}

namespace {

// Hands one frame to the receiver, or drops it or doubles it as asked.
void hand(Receiver& r, const Frame& due)
{
    const std::uint64_t n = ++r.passed;
    if (r.knobs.drop > 0 && n % std::uint64_t(r.knobs.drop) == 0)
        return;
    r.ready.push_back(handed(due, r.knobs));
    if (r.knobs.repeat > 0 && n % std::uint64_t(r.knobs.repeat) == 0)
        r.ready.push_back(handed(due, r.knobs));
    // A receiver that is not read keeps only the newest frames.
    while (r.ready.size() > 8)
        r.ready.pop_front();
}

} // namespace

void fake_ndi_source_sent(void* instance, const NdiVideoFrameV2& frame)
{
    std::vector<Receiver*> targets;
    {
        // The frames due now go out first, so the delay is the senders' own
        // pacing, not the stand-in's work on the picture sent now.
        std::lock_guard lock(g_mutex);
        const auto source = std::ranges::find(g_sources, instance, &std::pair<void*, std::string>::first);
        if (source == g_sources.end() || frame.data == nullptr || frame.fourcc != fourcc_rgba)
            return;
        for (auto& r : g_receivers) {
            if (!r->live || r->source != source->second)
                continue;
            targets.push_back(r.get());
            if (r->knobs.delay > 0 && int(r->held.size()) >= r->knobs.delay) {
                hand(*r, r->held.front());
                r->held.pop_front();
            }
        }
    }
    g_arrived.notify_all();
    if (targets.empty())
        return;
    // Changed outside the lock: a receiver takes its frames meanwhile.
    Frame f { frame.x_resolution, frame.y_resolution, {} };
    f.rgba.resize(std::size_t(f.width) * f.height * 4);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(&f.rgba[std::size_t(y) * f.width * 4], frame.data + std::size_t(y) * frame.line_stride_in_bytes, std::size_t(f.width) * 4);
    for (Receiver* r : targets) {
        Frame out = changed(f, r->knobs);
        std::lock_guard lock(g_mutex);
        if (r->knobs.delay == 0)
            hand(*r, out);
        else
            r->held.push_back(std::move(out));
    }
    g_arrived.notify_all();
}

FAKE_NDI_EXPORT void* NDIlib_find_create_v2(const NdiFindCreateDescriptor*)
{
    static int finder;
    return &finder;
}

FAKE_NDI_EXPORT void NDIlib_find_destroy(void*) { }

FAKE_NDI_EXPORT const NdiSource* NDIlib_find_get_current_sources(void*, std::uint32_t* count)
{
    std::lock_guard lock(g_mutex);
    g_found_names.clear();
    for (const auto& s : g_sources)
        g_found_names.push_back(s.second);
    g_found.clear();
    for (const auto& name : g_found_names)
        g_found.push_back({ name.c_str(), nullptr });
    if (count)
        *count = std::uint32_t(g_found.size());
    return g_found.empty() ? nullptr : g_found.data();
}

FAKE_NDI_EXPORT void* NDIlib_recv_create_v3(const NdiRecvCreateV3Descriptor* descriptor)
{
    if (descriptor == nullptr || descriptor->source_to_connect_to.ndi_name == nullptr)
        return nullptr;
    auto r = std::make_unique<Receiver>();
    r->source = descriptor->source_to_connect_to.ndi_name;
    r->knobs = read_knobs();
    std::lock_guard lock(g_mutex);
    g_receivers.push_back(std::move(r));
    return g_receivers.back().get();
}

FAKE_NDI_EXPORT void NDIlib_recv_destroy(void* instance)
{
    std::lock_guard lock(g_mutex);
    // Kept, so a late use is seen rather than undefined.
    for (auto& r : g_receivers)
        if (r.get() == instance)
            r->live = false;
}

FAKE_NDI_EXPORT std::int32_t NDIlib_recv_capture_v2(void* instance, NdiVideoFrameV2* video, void*, void*, std::uint32_t timeout_ms)
{
    auto* r = static_cast<Receiver*>(instance);
    std::unique_lock lock(g_mutex);
    if (!g_arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !r->ready.empty() || !r->live; }) || !r->live)
        return frame_type_none;
    std::unique_ptr<Handed> h = std::move(r->ready.front());
    r->ready.pop_front();
    if (video)
        *video = h->descriptor;
    r->out.push_back(std::move(h));
    return frame_type_video;
}

FAKE_NDI_EXPORT void NDIlib_recv_free_video_v2(void* instance, const NdiVideoFrameV2* video)
{
    auto* r = static_cast<Receiver*>(instance);
    std::lock_guard lock(g_mutex);
    // Found by the descriptor's place in our own list: the host may have
    // been handed a spoilt copy, so its fields are not trusted.
    if (!r->out.empty() && video != nullptr)
        r->out.erase(r->out.begin());
}
