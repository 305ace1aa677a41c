/*
 * Fills and searches the process-wide record of sent frames that the return check matches against.
 * record reads a frame's code and, only when one is found, hashes its pixels and keeps a sparse
 * sample grid. It then appends the frame to that sender's queue under m_mutex, pruning anything
 * more than send_log_span older than the newest frame. find scans every sender's queue for a code,
 * on the receiver's thread. Reading and fingerprinting happen outside the mutex, so a search waits
 * only for the append.
 */
#include "send_log.hpp"

#include <cstring>

namespace barsmith::ndi {

namespace {

// FNV-1a over a row of RGBA pixels two at a time, alpha masked out.
std::uint64_t hash_rgba_row(std::uint64_t h, const std::uint8_t* row, std::uint32_t width)
{
    // Each 8-byte load takes two pixels; on a little-endian machine the mask clears bytes 3 and 7,
    // the alpha of each RGBA pixel. A width of 5 hashes pixels 0–1 and 2–3 as words, and pixel 4
    // on its own below.
    std::uint32_t x = 0;
    for (; x + 1 < width; x += 2) {
        std::uint64_t word;
        std::memcpy(&word, row + 4 * std::size_t(x), sizeof word);
        h = (h ^ (word & 0x00ffffff00ffffffull)) * 0x100000001b3ull;
    }
    if (x < width) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * std::size_t(x), sizeof pixel);
        h = (h ^ (pixel & 0x00ffffffu)) * 0x100000001b3ull;
    }
    return h;
}

} // namespace

std::uint64_t picture_hash(const PictureView& p)
{
    // About half a millisecond for a 1080p RGBA frame on a sender's thread.
    // Other formats are hashed as their RGBA pixels would be, so an exact
    // BGRA return of an RGBA frame matches.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // This buffer is reused for every row, so a non-RGBA picture costs one row of buffer. Alpha is
    // set to 255 here but is masked out of the hash anyway.
    std::vector<std::uint8_t> converted;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.data + static_cast<std::size_t>(y) * p.stride;
        if (p.format != PixelFormat::rgba) {
            converted.resize(std::size_t(p.width) * 4);
            for (std::uint32_t x = 0; x < p.width; ++x) {
                const Rgb c = rgb_at(p, x, y);
                converted[4 * std::size_t(x)] = static_cast<std::uint8_t>(c.r);
                converted[4 * std::size_t(x) + 1] = static_cast<std::uint8_t>(c.g);
                converted[4 * std::size_t(x) + 2] = static_cast<std::uint8_t>(c.b);
                converted[4 * std::size_t(x) + 3] = 255;
            }
            row = converted.data();
        }
        h = hash_rgba_row(h, row, p.width);
    }
    return h;
}

std::vector<std::uint8_t> picture_samples(const PictureView& p)
{
    std::vector<std::uint8_t> samples;
    // Rows and columns start at sample_step / 2, the centre of each 8-pixel cell: a 1920×1080
    // picture gives 240×135 samples, or 97 200 bytes. The reserve rounds up, so it never falls
    // short.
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
    // Relaxed ordering is enough, since the flag only gates record and the frames themselves are
    // guarded by m_mutex. Clearing on disable means frames kept before a stop are gone when a
    // later start enables the log again.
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
        // This is the row where this sender's previous code was found, handed to read_frame_code
        // for this frame.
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
    // A frame without a code resets the row, so the next frame is read with no remembered row.
    sender.code_row = code ? std::optional(code->row) : std::nullopt;
    if (!code)
        return;
    // Only kept frames take a number, and assigning it under the lock keeps numbers unique and
    // increasing per sender.
    frame.sequence = sender.next_sequence++;
    const Clock::time_point newest = frame.sent_at;
    sender.frames.push_back(std::move(frame));
    // Frames are pruned against this frame's time, so at 60 fps about 120 frames stay per sender.
    while (!sender.frames.empty() && newest - sender.frames.front().sent_at > send_log_span)
        sender.frames.pop_front();
}

std::optional<SentFrame> SendLog::find(std::uint32_t code_sender, std::uint32_t frame) const
{
    std::lock_guard lock(m_mutex);
    // Senders are searched in id order, and the first match wins.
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
    // The log is allocated once and never deleted, so it stays usable by any thread still running
    // while static objects are destroyed at exit.
    static SendLog* const log = new SendLog();
    return *log;
}

} // namespace barsmith::ndi
