#include "send_log.hpp"

namespace barsmith::ndi {

std::uint64_t picture_hash(const PictureView& p)
{
    // FNV-1a over 64-bit words of three channels: fast enough for a sender's
    // thread (about a millisecond for 1080p) and order-sensitive.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint64_t r, std::uint64_t g, std::uint64_t b) { h = (h ^ ((r << 16) | (g << 8) | b)) * 0x100000001b3ull; };
    if (p.format != PixelFormat::uyvy) {
        const bool bgr = p.format == PixelFormat::bgra;
        for (std::uint32_t y = 0; y < p.height; ++y) {
            const std::uint8_t* px = p.data + static_cast<std::size_t>(y) * p.stride;
            for (std::uint32_t x = 0; x < p.width; ++x, px += 4)
                mix(px[bgr ? 2 : 0], px[1], px[bgr ? 0 : 2]);
        }
        return h;
    }
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const Rgb c = rgb_at(p, x, y);
            mix(std::uint64_t(c.r), std::uint64_t(c.g), std::uint64_t(c.b));
        }
    }
    return h;
}

std::vector<std::uint8_t> picture_samples(const PictureView& p)
{
    std::vector<std::uint8_t> samples;
    samples.reserve(3 * ((p.width + sample_step - 1) / sample_step) * ((p.height + sample_step - 1) / sample_step));
    for (std::uint32_t y = sample_step / 2; y < p.height; y += sample_step) {
        for (std::uint32_t x = sample_step / 2; x < p.width; x += sample_step) {
            const Rgb c = rgb_at(p, x, y);
            samples.push_back(static_cast<std::uint8_t>(c.r));
            samples.push_back(static_cast<std::uint8_t>(c.g));
            samples.push_back(static_cast<std::uint8_t>(c.b));
        }
    }
    return samples;
}

void SendLog::set_enabled(bool enabled)
{
    m_enabled.store(enabled, std::memory_order_relaxed);
    if (!enabled)
        clear();
}

void SendLog::record(const std::string& sender_id, const PictureView& picture, double fps, std::optional<Clock::time_point> sent_at)
{
    if (!enabled())
        return;
    std::optional<std::uint32_t> row;
    {
        std::lock_guard lock(m_mutex);
        row = m_senders[sender_id].code_row;
    }
    // Read and fingerprinted outside the lock: the receiver must not wait for it.
    std::optional<FrameCodeReading> code = read_frame_code(picture, row);
    SentFrame frame {};
    if (code) {
        frame.code = *code;
        frame.width = picture.width;
        frame.height = picture.height;
        frame.fps = fps;
        frame.hash = picture_hash(picture);
        frame.samples = picture_samples(picture);
        frame.sent_at = sent_at.value_or(Clock::now());
    }
    std::lock_guard lock(m_mutex);
    Sender& sender = m_senders[sender_id];
    sender.code_row = code ? std::optional(code->row) : std::nullopt;
    if (!code)
        return;
    frame.sequence = sender.next_sequence++;
    const Clock::time_point newest = frame.sent_at;
    sender.frames.push_back(std::move(frame));
    while (!sender.frames.empty() && newest - sender.frames.front().sent_at > send_log_span)
        sender.frames.pop_front();
}

std::optional<SentFrame> SendLog::find(std::uint32_t code_sender, std::uint32_t frame) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [id, sender] : m_senders) {
        // Newest first: a loop shorter than the log holds each number twice.
        for (auto it = sender.frames.rbegin(); it != sender.frames.rend(); ++it) {
            if (it->code.sender == code_sender && it->code.frame == frame)
                return *it;
        }
    }
    return std::nullopt;
}

void SendLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_senders.clear();
}

SendLog& send_log()
{
    static SendLog* const log = new SendLog();
    return *log;
}

} // namespace barsmith::ndi
