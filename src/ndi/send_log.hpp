#pragma once

// What each sender sent in the last two seconds, for the return check: per
// frame its frame code, when it left, a hash of its pixels and a sparse grid
// of samples. Filled only while a return is analysed, so senders pay nothing
// otherwise; the senders' threads write it, the receiver's thread reads it.

#include "frame_code.hpp"
#include "picture.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace barsmith::ndi {

using Clock = std::chrono::steady_clock;

// One pixel of every `sample_step` in each direction is kept, as RGB.
inline constexpr std::uint32_t sample_step = 8;
inline constexpr auto send_log_span = std::chrono::seconds(2);

struct SentFrame {
    std::uint64_t sequence; // counts the sender's sent frames
    FrameCodeReading code;
    Clock::time_point sent_at;
    std::uint32_t width;
    std::uint32_t height;
    double fps;
    std::uint64_t hash;
    std::vector<std::uint8_t> samples;
};

// Hash of a picture's RGB values (alpha left out), the same for RGBA and BGRA
// pixels of the same colours.
std::uint64_t picture_hash(const PictureView& picture);

// RGB of every sample_step-th pixel of every sample_step-th row.
std::vector<std::uint8_t> picture_samples(const PictureView& picture);

class SendLog {
public:
    void set_enabled(bool enabled);
    bool enabled() const { return m_enabled.load(std::memory_order_relaxed); }

    // Called for each frame a sender is about to hand to the runtime, so that
    // its entry is there before any return of it can arrive; a frame without a
    // readable code is not kept. Without `sent_at`, the time after the
    // fingerprint is taken, which is when the frame goes to the runtime.
    void record(const std::string& sender_id, const PictureView& picture, double fps,
        std::optional<Clock::time_point> sent_at = std::nullopt);

    // The frame sent with this code, or std::nullopt.
    std::optional<SentFrame> find(std::uint32_t code_sender, std::uint32_t frame) const;

    void clear();

private:
    struct Sender {
        std::uint64_t next_sequence { 0 };
        std::optional<std::uint32_t> code_row;
        std::deque<SentFrame> frames;
    };

    std::atomic<bool> m_enabled { false };
    mutable std::mutex m_mutex;
    std::map<std::string, Sender, std::less<>> m_senders;
};

// The process's log, written by the NDI senders.
SendLog& send_log();

} // namespace barsmith::ndi
