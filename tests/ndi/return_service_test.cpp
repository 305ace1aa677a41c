// The return check end to end in the host: a sender's frames, carrying their
// frame code, go to the stand-in runtime, which hands them back changed as
// the environment asks; the service's figures must say what it did. Hostile
// descriptors are refused with a logged reason.

#include "fake_runtime_probe.hpp"
#include "frame_code_picture.hpp"
#include "ndi_service.hpp"
#include "return_service.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace barsmith::ndi;
using namespace barsmith::ndi::testing;
using namespace std::chrono_literals;

// Shared by the return log callback and the tests that read it, so every access takes the mutex.
std::mutex g_lines_mutex;
std::vector<std::string> g_lines;

class ReturnService : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_ndi::clear_environment();
        // Clears every return knob, so a delay, drop or hostile descriptor set by one test cannot
        // carry over into the next.
        for (const char* knob : { "DELAY", "DROP", "REPEAT", "SIZE", "SHIFT", "COLOUR", "FORMAT", "HOSTILE" })
            fake_ndi::set_environment(("BARSMITH_FAKE_NDI_RETURN_" + std::string(knob)).c_str(), std::nullopt);
        fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
        {
            std::lock_guard lock(g_lines_mutex);
            g_lines.clear();
        }
        ASSERT_EQ(ndi_status(), "ok");
        // Collects each line the return service logs, so a test can count them and check their
        // text.
        set_return_log([](std::string_view line) {
            std::lock_guard lock(g_lines_mutex);
            g_lines.emplace_back(line);
        });
    }

    // Stops the return check and every sender, so the next test starts with nothing running.
    void TearDown() override
    {
        return_stop();
        ndi_stop_all();
    }

    // Sends `frames` coded frames of 960 × 540 at 50 fps in real time.
    static void stream(int frames, int first = 0)
    {
        // Each send waits until an absolute point on a 20 ms grid measured from the start, so time
        // lost in a send or a late wake is not added on to every later frame.
        const auto start = std::chrono::steady_clock::now();
        for (int n = first; n < first + frames; ++n) {
            // The frame code carries the sender's id and the frame number, which is what lets the
            // service match a returned frame to the one logged as sent.
            const Image img = coded_image(960, 540, std::uint32_t(n), frame_code_sender_id("out-1"));
            const auto* bytes = reinterpret_cast<const std::byte*>(img.rgba.data());
            ASSERT_TRUE(ndi_frame("out-1", std::span(bytes, img.rgba.size())));
            std::this_thread::sleep_until(start + (n - first + 1) * 20ms);
        }
        // Leaves time for the last frames, held back by any delay, to come back before the figures
        // are read.
        std::this_thread::sleep_for(150ms);
    }
};

TEST_F(ReturnService, FindsTheProgramsOwnSources)
{
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 960, 540, 50, 1));
    const auto sources = return_sources();
    ASSERT_TRUE(sources);
    EXPECT_EQ(*sources, std::vector<std::string> { "BARSMITH - OUTPUT 1" });
}

TEST_F(ReturnService, LateScaledShiftedWithADrop)
{
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_DELAY", "3");
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_DROP", "50");
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_SIZE", "640x360");
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_SHIFT", "1");
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 960, 540, 50, 1));
    ASSERT_TRUE(return_start("BARSMITH - OUTPUT 1"));
    stream(110);
    const ReturnStatus status = return_status();
    EXPECT_TRUE(status.running);
    const ReturnFigures& f = status.figures;
    // With 110 frames sent, 100 coded arrivals allows for the drops and for the last frames still
    // in the delay.
    EXPECT_GE(f.coded_frames, 100u);
    ASSERT_TRUE(f.latency_frames);
    // The stand-in hands a frame back when the third after it is sent: three
    // frame times, less what the sends themselves take. On a loaded machine
    // this loop's own frames come late and the figure with them (4.1 seen
    // under a parallel test run), so only its order is checked here; the
    // desktop test holds it to one frame.
    EXPECT_GE(*f.latency_frames, 2.0);
    EXPECT_LE(*f.latency_frames, 6.0);
    EXPECT_EQ(f.dropped, 2u);
    EXPECT_EQ(f.repeated, 0u);
    EXPECT_EQ(f.width, 640u);
    EXPECT_EQ(f.sent_width, 960u);
    EXPECT_NEAR(f.offset_x, 1.0, 0.5);
    EXPECT_EQ(f.exact, false);
    // A thumbnail 160 pixels wide is 90 high at 16:9, and at four bytes a pixel that is 160 × 90 ×
    // 4 bytes.
    EXPECT_EQ(status.thumbnail_width, 160u);
    EXPECT_EQ(status.thumbnail.size(), 160u * 90 * 4);
}

TEST_F(ReturnService, ExactWithARepeat)
{
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_REPEAT", "40");
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 960, 540, 50, 1));
    ASSERT_TRUE(return_start("BARSMITH - OUTPUT 1"));
    stream(60);
    const ReturnFigures f = return_status().figures;
    EXPECT_EQ(f.repeated, 1u);
    EXPECT_EQ(f.dropped, 0u);
    // A picture that comes back twice but unchanged still counts as exact: a repeat is reported
    // separately.
    EXPECT_EQ(f.exact, true);
    EXPECT_EQ(f.levels, "");
}

// Runs the ReturnService fixture once for each pair of a hostile knob value and the text its
// refusal must contain.
class HostileReturn : public ReturnService, public ::testing::WithParamInterface<std::pair<const char*, const char*>> { };

TEST_P(HostileReturn, IsRefusedWithALoggedReason)
{
    const auto [knob, reason] = GetParam();
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_RETURN_HOSTILE", knob);
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 960, 540, 50, 1));
    ASSERT_TRUE(return_start("BARSMITH - OUTPUT 1"));
    stream(10);
    const ReturnStatus status = return_status();
    // No frame from a hostile descriptor may reach the figures, and at least half of the ten sent
    // must have been seen and refused.
    EXPECT_EQ(status.figures.frames, 0u);
    EXPECT_GE(status.refused, 5u);
    EXPECT_NE(status.refusal.find(reason), std::string::npos) << status.refusal;
    std::lock_guard lock(g_lines_mutex);
    // Refusals repeat with every frame, but the reason must be logged only once.
    ASSERT_EQ(g_lines.size(), 1u) << "each reason is logged once";
    EXPECT_NE(g_lines[0].find(reason), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, HostileReturn, ::testing::Values(std::pair { "zero-size", "size 0 × 540" }, std::pair { "huge", "larger than 8192" }, std::pair { "bad-stride", "line stride 3 shorter" }, std::pair { "null-data", "no pixel data" }, std::pair { "format", "pixel format YV12" }));

// Two senders streaming from threads of their own while another thread
// starts, reads and stops the return check: built under ThreadSanitizer too.
TEST_F(ReturnService, ReturnServiceThreads)
{
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 320, 180, 50, 1));
    ASSERT_TRUE(ndi_start("out-2", "BARSMITH - OUTPUT 2", 320, 180, 50, 1));
    std::atomic<bool> done { false };
    // Each sender resends one coded picture as fast as it can until `done` is set, so sends keep
    // running while the return check is started and stopped.
    auto sender = [&](const char* id) {
        const Image img = coded_image(320, 180, 7, frame_code_sender_id(id));
        const auto* bytes = reinterpret_cast<const std::byte*>(img.rgba.data());
        while (!done)
            (void)ndi_frame(id, std::span(bytes, img.rgba.size()));
    };
    std::thread a(sender, "out-1"), b(sender, "out-2");
    for (int round = 0; round < 5; ++round) {
        // Even rounds pick output 1 and odd rounds output 2. Rounds 1 and 3 start over a check
        // that is still running, and the check is stopped only after odd rounds.
        ASSERT_TRUE(return_start(round % 2 ? "BARSMITH - OUTPUT 2" : "BARSMITH - OUTPUT 1"));
        for (int i = 0; i < 10; ++i) {
            (void)return_status();
            (void)return_sources();
            std::this_thread::sleep_for(5ms);
        }
        if (round % 2)
            return_stop();
    }
    // The senders are stopped and joined before the final stop, so the last status read sees
    // nothing running.
    done = true;
    a.join();
    b.join();
    return_stop();
    EXPECT_FALSE(return_status().running);
}

TEST_F(ReturnService, LogsALineASecond)
{
    ReturnStatus status;
    status.figures.latency_ms = 80.04;
    status.figures.code_seen = true;
    status.figures.dropped = 2;
    status.figures.repeated = 1;
    status.figures.exact = false;
    status.figures.psnr_db = 38.25;
    const auto at = std::chrono::sys_days { std::chrono::year { 2026 } / 12 / 15 } + std::chrono::hours { 1 } + std::chrono::seconds { 2 };
    // The latency prints with one decimal, and the fields are time, latency, dropped, repeated and
    // PSNR.
    EXPECT_EQ(return_log_line(status, at), "2026-12-15T01:00:02Z,80.0,2,1,38.2\n");
    status.figures.exact = true;
    status.figures.psnr_db.reset();
    status.figures.code_seen = false;
    // With no frame code seen the latency field is left empty even though a value is set, and a
    // missing PSNR is also left empty.
    EXPECT_EQ(return_log_line(status, at), "2026-12-15T01:00:02Z,,2,1,\n");

    // Logging to a file is refused while no return check is running.
    EXPECT_FALSE(return_log_to("/tmp/barsmith-return-test.csv")) << "nothing is checked yet";
    ASSERT_TRUE(ndi_start("out-1", "BARSMITH - OUTPUT 1", 960, 540, 50, 1));
    ASSERT_TRUE(return_start("BARSMITH - OUTPUT 1"));
    const std::string path = ::testing::TempDir() + "barsmith-return-log.csv";
    ASSERT_TRUE(return_log_to(path));
    stream(60);
    return_stop();
    const std::vector<std::string> lines = fake_ndi::read_lines(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "time,latency_ms,dropped,repeated,psnr_db");
    // A clean stream has no drops and no repeats, so a data line carries ",0,0,".
    EXPECT_NE(lines[1].find(",0,0,"), std::string::npos) << lines[1];
}

TEST_F(ReturnService, WithoutAReceivingRuntimeSaysSo)
{
    return_stop();
    EXPECT_FALSE(return_status().running);
    // A start with an empty source name must fail.
    EXPECT_FALSE(return_start(""));
}

} // namespace
