#include "return_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace barsmith::ndi {

namespace {

constexpr auto latency_window = std::chrono::seconds(1);
// Sample values further than this from black or white, or apart between
// channels, are a change the code's cells would not show by chance.
constexpr float level_tolerance = 8.0f;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename... Args>
std::string formatted(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string levels_hint(const FrameCodeReading& code)
{
    const Rgb w = code.white, k = code.black;
    const float white_max = std::max({ w.r, w.g, w.b }), white_min = std::min({ w.r, w.g, w.b });
    const float black_max = std::max({ k.r, k.g, k.b });
    if (white_max - white_min > 3 * level_tolerance)
        return formatted("colours changed: white arrives as %.0f, %.0f, %.0f", double(w.r), double(w.g), double(w.b));
    if (white_max < 255 - 2 * level_tolerance && black_max > level_tolerance)
        return formatted("levels %.0f–%.0f: full range taken as limited", double(black_max), double(white_max));
    if (white_max < 255 - 2 * level_tolerance)
        return formatted("white arrives at %.0f", double(white_max));
    if (black_max > level_tolerance)
        return formatted("black arrives at %.0f", double(black_max));
    return {};
}

} // namespace

double samples_psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

void ReturnAnalysis::note_arrival(Clock::time_point arrived)
{
    m_arrivals.push_back(arrived);
    while (arrived - m_arrivals.front() > send_log_span)
        m_arrivals.pop_front();
    const std::size_t n = m_arrivals.size();
    if (n < 2)
        return;
    const double span = milliseconds(m_arrivals.back() - m_arrivals.front());
    const double mean = span / double(n - 1);
    m_figures.arrival_fps = span > 0 ? 1000.0 / mean : 0.0;
    double square = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double d = milliseconds(m_arrivals[i] - m_arrivals[i - 1]) - mean;
        square += d * d;
    }
    m_figures.jitter_ms = std::sqrt(square / double(n - 1));
}

void ReturnAnalysis::analyse(const PictureView& picture, Clock::time_point arrived)
{
    ++m_figures.frames;
    m_figures.width = picture.width;
    m_figures.height = picture.height;
    note_arrival(arrived);
    const std::optional<FrameCodeReading> code = read_frame_code(picture, m_code_row);
    m_code_row = code ? std::optional(code->row) : std::nullopt;
    const std::optional<SentFrame> sent = code ? m_log.find(code->sender, code->frame) : std::nullopt;
    m_figures.code_seen = sent.has_value();
    if (!sent)
        return;
    ++m_figures.coded_frames;

    // The same frame again is a repeat; sent frames skipped over were
    // dropped. Latency counts each frame's first arrival only: a repeat tells
    // how long the chain held it, not its delay.
    const bool first_arrival = !m_last_sequence || sent->sequence > *m_last_sequence;
    if (m_last_sequence) {
        if (sent->sequence == *m_last_sequence)
            ++m_figures.repeated;
        else if (sent->sequence > *m_last_sequence + 1)
            m_figures.dropped += sent->sequence - *m_last_sequence - 1;
    }
    if (first_arrival) {
        m_last_sequence = sent->sequence;
        m_latencies.emplace_back(arrived, milliseconds(arrived - sent->sent_at));
    }
    while (!m_latencies.empty() && arrived - m_latencies.front().first > latency_window)
        m_latencies.pop_front();
    if (!m_latencies.empty()) {
        double sum = 0;
        for (const auto& [at, ms] : m_latencies)
            sum += ms;
        const double mean = sum / double(m_latencies.size());
        m_figures.latency_ms = mean;
        m_figures.latency_frames = sent->fps > 0 ? mean * sent->fps / 1000.0 : std::optional<double>();
    }
    compare(picture, *code, *sent);
}

void ReturnAnalysis::compare(const PictureView& picture, const FrameCodeReading& code, const SentFrame& sent)
{
    m_figures.sent_width = sent.width;
    m_figures.sent_height = sent.height;
    // The code's cells give the scale to a few parts in a thousand across
    // and a few in a hundred down (they are only two cells tall). Where that
    // agrees with the ratio of the picture sizes, the whole picture was
    // scaled, and the exact ratio is taken; otherwise part of it was cut off
    // or padded, and the code's own scale is all there is.
    const double code_x = code.cell_x / sent.code.cell_x, code_y = code.cell_y / sent.code.cell_y;
    const double size_x = double(picture.width) / sent.width, size_y = double(picture.height) / sent.height;
    const bool whole = std::abs(code_x / size_x - 1) < 0.01 && std::abs(code_y / size_y - 1) < 0.05;
    m_figures.scale_x = whole ? size_x : code_x;
    m_figures.scale_y = whole ? size_y : code_y;
    m_figures.cropped = !whole;
    m_figures.offset_x = code.left - sent.code.left * m_figures.scale_x;
    m_figures.offset_y = code.top - sent.code.top * m_figures.scale_y;
    m_figures.levels = levels_hint(code);

    const bool same_size = picture.width == sent.width && picture.height == sent.height;
    if (same_size && picture_hash(picture) == sent.hash) {
        m_figures.exact = true;
        m_figures.psnr_db.reset();
        return;
    }
    m_figures.exact = false;
    // The sent samples against the received picture at the places the
    // code's geometry maps them to.
    std::vector<std::uint8_t> sent_samples;
    std::vector<std::uint8_t> received;
    std::size_t i = 0;
    for (std::uint32_t y = sample_step / 2; y < sent.height; y += sample_step) {
        for (std::uint32_t x = sample_step / 2; x < sent.width; x += sample_step, i += 3) {
            const double rx = (x + 0.5) * m_figures.scale_x + m_figures.offset_x - 0.5;
            const double ry = (y + 0.5) * m_figures.scale_y + m_figures.offset_y - 0.5;
            if (rx < 0 || ry < 0 || rx > picture.width - 1 || ry > picture.height - 1 || i + 3 > sent.samples.size())
                continue;
            const Rgb c = rgb_at(picture, static_cast<std::uint32_t>(std::lround(rx)), static_cast<std::uint32_t>(std::lround(ry)));
            received.insert(received.end(), { std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b) });
            sent_samples.insert(sent_samples.end(), sent.samples.begin() + long(i), sent.samples.begin() + long(i) + 3);
        }
    }
    m_figures.psnr_db = samples_psnr(sent_samples, received);
}

} // namespace barsmith::ndi
