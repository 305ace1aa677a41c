// Two threads starting, sending to and stopping shared and crossing senders at
// once. Built with ThreadSanitizer; the fake runtime counts sends or destroys
// that overlap and any use of a dead instance.

#include "fake_runtime_probe.hpp"
#include "ndi_service.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace barsmith::ndi;

TEST(NdiStress, TwoThreadsStartSendAndStop)
{
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
    ASSERT_EQ(ndi_status(), "ok");
    auto probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
    ASSERT_TRUE(probe);
    probe->set_recording(false);

    constexpr std::uint32_t frame_width = 64;
    constexpr std::uint32_t frame_height = 32;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::atomic<int> unexpected_replies { 0 };
    std::atomic<int> frames_sent { 0 };

    const auto worker = [&](std::string own, std::string other) {
        const std::vector<std::byte> body(frame_width * frame_height * 4, std::byte { 0x80 });
        const auto frame = [&](const std::string& id) {
            const auto reply = ndi_frame(id, body);
            if (reply)
                frames_sent.fetch_add(1, std::memory_order_relaxed);
            else if (reply.error() != "unknown NDI sender")
                unexpected_replies.fetch_add(1, std::memory_order_relaxed);
        };
        for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
            if (!ndi_start(own, "BARSMITH - " + own, frame_width, frame_height, 30, 1))
                unexpected_replies.fetch_add(1, std::memory_order_relaxed);
            // Both threads replace this one, so starts overlap on one id.
            if (!ndi_start("out-shared", "BARSMITH - shared", frame_width, frame_height, 30, 0))
                unexpected_replies.fetch_add(1, std::memory_order_relaxed);
            frame(own);
            frame(other);
            frame("out-shared");
            if (round % 3 == 0)
                ndi_stop(other);
            if (round % 5 == 0)
                ndi_stop("out-shared");
        }
    };
    {
        std::jthread first(worker, "out-a", "out-b");
        std::jthread second(worker, "out-b", "out-a");
    }
    for (const char* id : { "out-a", "out-b", "out-shared" })
        ndi_stop(id);

    const FakeNdiCounters counters = probe->counters();
    EXPECT_EQ(unexpected_replies.load(), 0);
    EXPECT_GT(frames_sent.load(), 0);
    EXPECT_EQ(counters.sends, static_cast<std::uint64_t>(frames_sent.load()));
    EXPECT_EQ(counters.overlapping_calls, 0u) << "sends and destroys must be serialised";
    EXPECT_EQ(counters.bad_instance_uses, 0u) << "a send or destroy reached a dead instance";
    // Every instance created was destroyed exactly once: none leaked, even
    // when two starts for one id overlapped.
    EXPECT_EQ(counters.destroys, counters.creates);
    std::printf("stress: %llu creates, %llu frames\n", static_cast<unsigned long long>(counters.creates),
        static_cast<unsigned long long>(counters.sends));
}

} // namespace
