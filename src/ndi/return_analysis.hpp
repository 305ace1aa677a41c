#pragma once

// The return check's figures: each received frame's frame code is matched to
// the frame Barsmith sent with it, which gives the latency (ms and frames),
// dropped and repeated frames, whether the picture arrived exact (else its
// PSNR), its scale, offset and crop from the code's geometry, and a hint
// where its black and white levels or colours changed. A return without a
// code gives its arrival rate and jitter only. Not thread-safe: the
// receiver's thread feeds it, and callers lock around it.

#include "picture.hpp"
#include "send_log.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace barsmith::ndi {

struct ReturnFigures {
    std::uint64_t frames { 0 };       // frames received since the start
    std::uint64_t coded_frames { 0 }; // of which matched to a sent frame
    bool code_seen { false };         // the last frame's code was matched
    std::optional<double> latency_ms; // mean over the last second
    std::optional<double> latency_frames;
    std::uint64_t dropped { 0 };
    std::uint64_t repeated { 0 };
    std::optional<bool> exact;     // of the last matched frame
    std::optional<double> psnr_db; // when not exact
    std::uint32_t sent_width { 0 }, sent_height { 0 };
    std::uint32_t width { 0 }, height { 0 }; // of the last frame received
    double scale_x { 1 }, scale_y { 1 };
    double offset_x { 0 }, offset_y { 0 };
    bool cropped { false };
    std::string levels;       // empty, or what changed in black and white
    double arrival_fps { 0 }; // over the last two seconds
    double jitter_ms { 0 };   // standard deviation of the arrival intervals
};

class ReturnAnalysis {
public:
    explicit ReturnAnalysis(const SendLog& log) : m_log(log) { }

    void analyse(const PictureView& picture, Clock::time_point arrived);

    const ReturnFigures& figures() const { return m_figures; }

private:
    void note_arrival(Clock::time_point arrived);
    void compare(const PictureView& picture, const FrameCodeReading& code, const SentFrame& sent);

    const SendLog& m_log;
    ReturnFigures m_figures;
    std::optional<std::uint32_t> m_code_row;
    std::optional<std::uint64_t> m_last_sequence;
    std::deque<Clock::time_point> m_arrivals;
    std::deque<std::pair<Clock::time_point, double>> m_latencies;
};

// PSNR in dB of two equal-length sample lists; infinity when they are equal.
double samples_psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace barsmith::ndi
