// Senders hand frames to the runtime from threads of their own: a runtime
// that takes its time (here one whose sends the test holds) never holds up
// the caller, at most two frames wait behind the send under way, and a stop
// waits for that send before it destroys the instance. Built under
// ThreadSanitizer, like the stress test.

#include "fake_runtime_probe.hpp"
#include "ndi_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace {

using namespace barsmith::ndi;
using namespace std::chrono_literals;

// Frames as a caller that answers later would hand them over: each body
// shared with its `done`, which records the fate and lets the body go.
class Frames {
public:
    // Submits a frame of `length` bytes filled with `fill`; the error text when refused.
    std::string submit(std::string_view id, std::size_t length, std::byte fill)
    {
        auto body = std::make_shared<std::vector<std::byte>>(length, fill);
        std::size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            index = m_fates.size();
            m_fates.push_back(std::nullopt);
            m_bodies.push_back(body);
        }
        auto queued = ndi_frame(id, *body, [this, index, body](FrameFate fate) {
            std::lock_guard lock(m_mutex);
            EXPECT_FALSE(m_fates[index]) << "frame " << index << " answered twice";
            m_fates[index] = fate;
            m_answered.notify_all();
        });
        return queued ? "queued" : queued.error();
    }

    std::optional<FrameFate> fate(std::size_t index)
    {
        std::lock_guard lock(m_mutex);
        return m_fates.at(index);
    }

    // Waits (at most 10 s) until every frame submitted so far has its answer.
    bool all_answered()
    {
        std::unique_lock lock(m_mutex);
        return m_answered.wait_for(lock, 10s, [this] {
            return std::ranges::all_of(m_fates, [](const auto& fate) { return fate.has_value(); });
        });
    }

    // Holders of bodies besides this record: an answered frame's `done` is gone.
    long other_holders()
    {
        std::lock_guard lock(m_mutex);
        long holders = 0;
        for (const auto& body : m_bodies)
            holders += body.use_count() - 1;
        return holders;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<std::optional<FrameFate>> m_fates;
    std::vector<std::shared_ptr<std::vector<std::byte>>> m_bodies;
};

class NdiSenderThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_ndi::clear_environment();
        fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
        ASSERT_EQ(ndi_status(), "ok");
        m_probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
        ASSERT_TRUE(m_probe);
        m_before = m_probe->counters();
    }

    void TearDown() override
    {
        m_probe->hold_sends(false);
        const FakeNdiCounters counters = m_probe->counters();
        EXPECT_EQ(counters.overlapping_calls, 0u) << "sends and destroys must reach the runtime one at a time";
        EXPECT_EQ(counters.bad_instance_uses, 0u) << "a send or destroy reached a dead instance";
    }

    // Waits (at most 10 s) until `count` sends are held inside the runtime.
    bool sends_held(std::uint64_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (m_probe->counters().sends_held != count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::uint64_t sends() const { return m_probe->counters().sends - m_before.sends; }

    std::optional<fake_ndi::Probe> m_probe;
    FakeNdiCounters m_before {};
};

TEST_F(NdiSenderThreads, ACallerNeverWaitsForAStalledRuntime)
{
    ASSERT_TRUE(ndi_start("out-stall", "A", 4, 2, 50, 1));
    m_probe->hold_sends(true);
    Frames frames;
    // Each call runs on a thread of its own so that a call that waited would
    // show as a time-out here rather than hang the test.
    for (int frame = 0; frame < 4; ++frame) {
        auto call = std::async(std::launch::async, [&] { return frames.submit("out-stall", 32, std::byte(frame)); });
        ASSERT_EQ(call.wait_for(5s), std::future_status::ready) << "frame " << frame << " waited for the runtime";
        EXPECT_EQ(call.get(), "queued");
        if (frame == 0) {
            ASSERT_TRUE(sends_held(1));
        }
    }
    EXPECT_EQ(sends(), 0u);
    m_probe->hold_sends(false);
    ASSERT_TRUE(frames.all_answered());
    EXPECT_EQ(frames.fate(0), FrameFate::sent);
    EXPECT_EQ(frames.fate(3), FrameFate::sent);
    ndi_stop("out-stall");
}

// While one send is held, frames 1 … n - 1 come: the newest ones wait, as
// many as the queue holds, and each older one is dropped when the queue is
// full, so only the send under way and the newest frames go out.
TEST_F(NdiSenderThreads, TheNewestFramesWaitAndTheOlderOnesAreDropped)
{
    constexpr int waiting = static_cast<int>(NdiSender::waiting_frames);
    const std::size_t events_before = m_probe->events().size();
    const auto digest = [](int fill) {
        const std::vector<std::uint8_t> bytes(32, static_cast<std::uint8_t>(fill));
        return fake_ndi_digest(bytes.data(), bytes.size());
    };
    std::vector<std::uint64_t> expected;
    for (int count : { 1, waiting, waiting + 1, waiting + 2, 6 }) {
        SCOPED_TRACE(std::to_string(count) + " frames");
        ASSERT_TRUE(ndi_start("out-queue", "A", 4, 2, 50, 1));
        const std::uint64_t sends_before = sends();
        m_probe->hold_sends(true);
        Frames frames;
        for (int frame = 0; frame < count; ++frame) {
            ASSERT_EQ(frames.submit("out-queue", 32, std::byte(frame)), "queued");
            if (frame == 0) {
                ASSERT_TRUE(sends_held(1));
            }
        }
        // Frames 1 … count - 1 - waiting were answered as soon as newer ones pushed them out.
        const int first_kept = std::max(1, count - waiting);
        for (int frame = 1; frame < first_kept; ++frame)
            EXPECT_EQ(frames.fate(frame), FrameFate::dropped) << "frame " << frame;
        m_probe->hold_sends(false);
        ASSERT_TRUE(frames.all_answered());
        expected.push_back(digest(0));
        EXPECT_EQ(frames.fate(0), FrameFate::sent);
        for (int frame = first_kept; frame < count; ++frame) {
            EXPECT_EQ(frames.fate(frame), FrameFate::sent) << "frame " << frame;
            expected.push_back(digest(frame));
        }
        EXPECT_EQ(sends() - sends_before, static_cast<std::uint64_t>(1 + count - first_kept));
        ndi_stop("out-queue");
        EXPECT_EQ(frames.other_holders(), 0) << "every frame's body is let go once its sender is stopped";
    }
    // The frames that went out, byte for byte and in order.
    std::vector<std::uint64_t> digests;
    const std::vector<FakeNdiEvent> events = m_probe->events();
    for (std::size_t i = events_before; i < events.size(); ++i) {
        if (events[i].kind == FakeNdiEventKind::Send)
            digests.push_back(events[i].frame_digest);
    }
    EXPECT_EQ(digests, expected);
}

TEST_F(NdiSenderThreads, StopDuringASlowSendWaitsForItAndFreesEverything)
{
    ASSERT_TRUE(ndi_start("out-slow", "A", 4, 2, 50, 1));
    ASSERT_TRUE(ndi_start("out-other", "B", 4, 2, 50, 1));
    m_probe->hold_sends(true);
    Frames frames;
    ASSERT_EQ(frames.submit("out-slow", 32, std::byte { 1 }), "queued");
    ASSERT_TRUE(sends_held(1));
    ASSERT_EQ(frames.submit("out-slow", 32, std::byte { 2 }), "queued");
    ASSERT_EQ(frames.submit("out-other", 32, std::byte { 3 }), "queued");

    auto stop = std::async(std::launch::async, [] { ndi_stop("out-slow"); });
    // The frame that waited is answered at once; the send under way is not cut short.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!frames.fate(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(frames.fate(1), FrameFate::discarded);
    EXPECT_EQ(stop.wait_for(200ms), std::future_status::timeout) << "the stop did not wait for the send under way";
    EXPECT_EQ(m_probe->counters().destroys, m_before.destroys);

    m_probe->hold_sends(false);
    ASSERT_EQ(stop.wait_for(10s), std::future_status::ready);
    ASSERT_TRUE(frames.all_answered());
    EXPECT_EQ(frames.fate(0), FrameFate::sent);
    EXPECT_EQ(frames.fate(2), FrameFate::sent);
    EXPECT_EQ(m_probe->counters().destroys, m_before.destroys + 1);
    EXPECT_EQ(frames.submit("out-slow", 32, std::byte { 4 }), "unknown NDI sender");

    ndi_stop("out-other");
    EXPECT_EQ(frames.other_holders(), 0) << "every frame's body is let go by the time its sender is stopped";
    const FakeNdiCounters counters = m_probe->counters();
    EXPECT_EQ(counters.destroys, counters.creates);
}

} // namespace
