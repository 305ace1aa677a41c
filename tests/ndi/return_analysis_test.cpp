// The return check's figures from a simulated chain: frames logged as sent,
// then handed back late, scaled, shifted, with drops and repeats.
#include "frame_code_picture.hpp"
#include "return_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace barsmith::ndi;
using namespace barsmith::ndi::testing;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t sender_code = 523; // "out-1"
constexpr auto frame_time = 20ms;          // 50 fps

// The simulated chain between sending and arrival: the size that arrives, how many frames late a
// frame comes back, a horizontal shift in pixels, and which sent frame numbers are never returned
// or are returned twice.
struct Chain {
    std::uint32_t width, height; // what arrives
    int delay_frames;
    int shift_x;
    std::set<int> dropped, repeated;
};

// Logs frame n as sent at n × 20 ms, then hands the analysis the frame sent delay_frames earlier,
// changed as the chain says. With delay 3, frame 0 is analysed while frame 3 is logged, at 65 ms.
ReturnFigures run_chain(const Chain& chain, int frames = 60)
{
    SendLog log;
    log.set_enabled(true);
    ReturnAnalysis analysis(log);
    // A default time point serves as the start: only the differences between the logged and
    // arrival times enter the figures.
    const Clock::time_point t0 {};
    std::vector<Image> sent;
    for (int n = 0; n < frames; ++n) {
        sent.push_back(coded_image(960, 540, std::uint32_t(n), sender_code));
        log.record("out-1", sent.back().view(), 50.0, t0 + n * frame_time);
        // The frame that left delay_frames ago arrives now, 5 ms into the frame.
        const int back = n - chain.delay_frames;
        // Until delay_frames frames have been logged nothing comes back, and a dropped frame is
        // skipped, which leaves a gap in the sequence for the analysis to count.
        if (back < 0 || chain.dropped.contains(back))
            continue;
        // A copy, so scaling or shifting it leaves the logged original in `sent` as it was.
        Image got = sent[std::size_t(back)];
        if (chain.width != 960 || chain.height != 540)
            got = scaled(got, chain.width, chain.height);
        if (chain.shift_x != 0)
            got = shifted(got, chain.shift_x, 0);
        const Clock::time_point arrived = t0 + n * frame_time + 5ms;
        analysis.analyse(got.view(), arrived);
        // A repeat hands the same picture back 1 ms later, so it counts as a second arrival of one
        // sequence number.
        if (chain.repeated.contains(back))
            analysis.analyse(got.view(), arrived + 1ms);
    }
    return analysis.figures();
}

} // namespace

TEST(ReturnAnalysis, ExactReturnThreeFramesLate)
{
    // Three frames of 20 ms plus the 5 ms arrival offset give 65 ms, and 65 / 20 = 3.25 frames.
    const ReturnFigures f = run_chain({ 960, 540, 3, 0, {}, {} });
    ASSERT_TRUE(f.latency_ms);
    EXPECT_NEAR(*f.latency_ms, 65.0, 0.5);
    EXPECT_NEAR(*f.latency_frames, 3.25, 0.05);
    EXPECT_EQ(f.dropped, 0u);
    EXPECT_EQ(f.repeated, 0u);
    EXPECT_EQ(f.exact, true);
    EXPECT_NEAR(f.scale_x, 1.0, 0.001);
    EXPECT_NEAR(f.offset_x, 0.0, 0.1);
    EXPECT_FALSE(f.cropped);
    EXPECT_EQ(f.levels, "");
}

TEST(ReturnAnalysis, ScaledShiftedWithDropsAndRepeats)
{
    // 640 / 960 and 360 / 540 are both 2/3. Frames 20 and 40 never return and frame 30 returns
    // twice, hence 2 dropped and 1 repeated.
    const ReturnFigures f = run_chain({ 640, 360, 3, 1, { 20, 40 }, { 30 } });
    EXPECT_NEAR(*f.latency_frames, 3.25, 0.05);
    EXPECT_EQ(f.dropped, 2u);
    EXPECT_EQ(f.repeated, 1u);
    EXPECT_EQ(f.exact, false);
    ASSERT_TRUE(f.psnr_db);
    EXPECT_GT(*f.psnr_db, 10.0);
    EXPECT_EQ(f.sent_width, 960u);
    EXPECT_EQ(f.width, 640u);
    EXPECT_NEAR(f.scale_x, 2.0 / 3, 0.005);
    EXPECT_NEAR(f.scale_y, 2.0 / 3, 0.02);
    EXPECT_NEAR(f.offset_x, 1.0, 0.35);
    EXPECT_FALSE(f.cropped);
}

TEST(ReturnAnalysis, RangeSqueezeAndColourChangeAreNamed)
{
    SendLog log;
    log.set_enabled(true);
    ReturnAnalysis analysis(log);
    const Image sent = coded_image(640, 360, 5, sender_code);
    log.record("out-1", sent.view(), 50.0, Clock::time_point {});
    // The same frame, squeezed into limited range, must be reported as a range change rather than
    // only as inexact.
    analysis.analyse(squeezed_to_limited(sent).view(), Clock::time_point {} + 40ms);
    EXPECT_EQ(analysis.figures().levels, "levels 16–235: full range taken as limited");
    EXPECT_EQ(analysis.figures().exact, false);

    Image tinted = sent;
    // Byte i + 2 of each four-byte pixel is scaled by 0.8: 255 × 0.8 truncates to 204, the last
    // figure in the expected text.
    for (std::size_t i = 0; i < tinted.rgba.size(); i += 4)
        tinted.rgba[i + 2] = std::uint8_t(tinted.rgba[i + 2] * 0.8);
    analysis.analyse(tinted.view(), Clock::time_point {} + 60ms);
    EXPECT_EQ(analysis.figures().levels, "colours changed: white arrives as 255, 255, 204");
}

TEST(ReturnAnalysis, WithoutACodeOnlyRateAndJitter)
{
    SendLog log;
    log.set_enabled(true);
    ReturnAnalysis analysis(log);
    Image plain { 320, 180, std::vector<std::uint8_t>(320 * 180 * 4, 90) };
    for (int n = 0; n < 50; ++n)
        analysis.analyse(plain.view(), Clock::time_point {} + n * 40ms + (n % 2 ? 2ms : 0ms));
    const ReturnFigures& f = analysis.figures();
    EXPECT_FALSE(f.code_seen);
    EXPECT_FALSE(f.latency_ms);
    EXPECT_EQ(f.coded_frames, 0u);
    EXPECT_NEAR(f.arrival_fps, 25.0, 0.1);
    EXPECT_NEAR(f.jitter_ms, 2.0, 0.1);
}

TEST(ReturnAnalysis, SendLogKeepsTwoSecondsAndNothingWhenDisabled)
{
    SendLog log;
    const Image img = coded_image(640, 360, 1, sender_code);
    log.record("out-1", img.view(), 50.0, Clock::time_point {});
    // The log is still disabled, so the record above keeps nothing.
    EXPECT_FALSE(log.find(sender_code, 1));
    log.set_enabled(true);
    for (int n = 0; n < 150; ++n) {
        const Image frame = coded_image(320, 180, std::uint32_t(n), sender_code);
        log.record("out-1", frame.view(), 50.0, Clock::time_point {} + n * frame_time);
    }
    // The last frame is logged at 149 × 20 = 2980 ms, and two seconds before that is frame 49.
    // Frame 40 (800 ms) has aged out, while frame 60 (1200 ms) is still held.
    EXPECT_FALSE(log.find(sender_code, 40));
    ASSERT_TRUE(log.find(sender_code, 60));
    EXPECT_EQ(log.find(sender_code, 149)->sequence, 149u);
}
