/*
 * Finds and decodes the frame code in a picture, row by row. read_frame_code tries a given row
 * first, then every other row from the bottom up. For each row, read_at converts it to luma, and
 * read_row finds the two three-cell white marks, takes the cell width from their outer edges,
 * reads each bit from the brightness difference of a pair of cells, and checks the CRC-8. On a
 * hit, the row is re-read at the middle of the marks' height with a threshold between the measured
 * white and black, and the code's box and mean colours are measured there. The row and run vectors
 * are scratch buffers reused across rows.
 */
#include "frame_code.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace barsmith::ndi {

namespace {

constexpr float first_threshold = 128.0f;
constexpr int first_payload_cell = 5;
// From the start mark's left edge to the end mark's right edge.
constexpr int mark_span_cells = frame_code_cells - 2;

// A white run between two sub-pixel threshold crossings, in pixel coordinates.
struct Run {
    double start;
    double end;
};

// One decoded row: left is the code's left edge, one cell before the start mark; cell is the cell
// width in pixels; white and black are the luma of cells 2 and 4.
struct RowReading {
    std::uint32_t frame;
    std::uint32_t sender;
    double left;
    double cell;
    float white;
    float black;
};

void luma_row(const PictureView& p, std::uint32_t y, std::vector<float>& row)
{
    row.resize(p.width);
    for (std::uint32_t x = 0; x < p.width; ++x)
        row[x] = luma_at(p, x, y);
}

// Where the line from pixel i's value a to pixel i+1's value b meets the
// threshold; pixel i's centre is at i + 0.5.
double crossing(float a, float b, std::size_t i, float threshold)
{
    // Callers pass only pixel pairs on opposite sides of the threshold, so b never equals a.
    // Example: a=100, b=200, threshold 128, i=7 gives 7.5+0.28=7.78.
    return static_cast<double>(i) + 0.5 + (threshold - a) / (b - a);
}

void white_runs(const std::vector<float>& row, float threshold, std::vector<Run>& runs)
{
    runs.clear();
    // A row that starts white opens a run at 0; a run still open at the row's end is never closed
    // and is not reported.
    bool in_run = !row.empty() && row[0] >= threshold;
    double start = 0.0;
    for (std::size_t x = 0; x + 1 < row.size(); ++x) {
        const float a = row[x], b = row[x + 1];
        if (a < threshold && b >= threshold) {
            start = crossing(a, b, x, threshold);
            in_run = true;
        } else if (a >= threshold && b < threshold && in_run) {
            runs.push_back({ start, crossing(a, b, x, threshold) });
            in_run = false;
        }
    }
}

// Mean of the values whose pixel centres lie in [from, to]; the nearest pixel when none does.
float mean_over(const std::vector<float>& row, double from, double to)
{
    double sum = 0;
    int n = 0;
    // Starts at the first pixel whose centre x+0.5 is at least from. Example: from 3.2 to 4.8
    // averages pixels 3 and 4; from 3.6 to 3.9 holds no centre and falls back to pixel
    // floor(3.75)=3.
    for (auto x = static_cast<long>(std::max(0.0, std::ceil(from - 0.5))); x + 0.5 <= to && x < static_cast<long>(row.size()); ++x) {
        sum += row[static_cast<std::size_t>(x)];
        ++n;
    }
    if (n > 0)
        return static_cast<float>(sum / n);
    const double middle = std::clamp(std::floor((from + to) / 2), 0.0, static_cast<double>(row.size() - 1));
    return row[static_cast<std::size_t>(middle)];
}

std::optional<RowReading> read_row(const std::vector<float>& row, float threshold, std::vector<Run>& runs)
{
    white_runs(row, threshold, runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run mark = runs[i];
        // A mark is three cells wide, so its width over three estimates the cell size; marks under
        // 0.6 pixels a cell are skipped.
        const double u0 = (mark.end - mark.start) / 3;
        if (u0 < 0.6)
            continue;
        // The end mark's right edge should lie mark_span_cells cells past the start mark's left
        // edge, within 15%. Example: a 12-pixel mark gives u0=4, an expected end at start+336 and
        // a slack of 50.4. Runs are in order, so the first one past the window ends the search.
        const double expected_end = mark.start + mark_span_cells * u0;
        const double slack = 0.15 * mark_span_cells * u0;
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            const Run end = runs[j];
            if (end.end > expected_end + slack)
                break;
            if (end.end < expected_end - slack)
                continue;
            // The cell width is refined from both outer edges, and each mark must then be within
            // one cell of three cells wide.
            const double u = (end.end - mark.start) / mark_span_cells;
            if (std::abs(mark.end - mark.start - 3 * u) > u || std::abs(end.end - end.start - 3 * u) > u)
                continue;
            // Cell k counts from the code's left edge, one cell before mark.start; only the middle
            // half of each cell is averaged, away from blurred edges.
            auto cell = [&](int k) {
                const double centre = mark.start + (k - 0.5) * u;
                return mean_over(row, centre - u / 4, centre + u / 4);
            };
            // Cell 2 lies inside the start mark and cell 4 is the black gap after it; their
            // difference sets the contrast every bit must reach.
            const float white = cell(2), black = cell(4);
            const float contrast = white - black;
            if (contrast < 40)
                continue;
            std::uint64_t bits = 0;
            bool clear = true;
            // Bits are read most significant first, bit b from cells 5+2b and 6+2b; a pair closer
            // than a quarter of the contrast rejects this candidate.
            for (int b = 0; b < frame_code_payload_bits && clear; ++b) {
                const float d = cell(first_payload_cell + 2 * b) - cell(first_payload_cell + 2 * b + 1);
                clear = std::abs(d) >= contrast / 4;
                bits = (bits << 1) | (d > 0 ? 1u : 0u);
            }
            if (!clear)
                continue;
            // Of the 38 bits, the top 30 are data and the low 8 the CRC; the data holds the frame
            // number above the sender's short id in its low 10 bits.
            const std::uint64_t data = bits >> frame_code_check_bits;
            const int data_bits = frame_code_payload_bits - frame_code_check_bits;
            if (frame_code_crc8(data, data_bits) != (bits & 0xff))
                continue;
            return RowReading {
                .frame = static_cast<std::uint32_t>(data >> frame_code_sender_bits),
                .sender = static_cast<std::uint32_t>(data & ((1u << frame_code_sender_bits) - 1)),
                .left = mark.start - u,
                .cell = u,
                .white = white,
                .black = black,
            };
        }
    }
    return std::nullopt;
}

// Top and bottom edges of the white cells in column x, from row y.
std::pair<double, double> vertical_extent(const PictureView& p, std::uint32_t x, std::uint32_t y, float threshold)
{
    // Walks up and down from row y while the column stays at or above the threshold, then places
    // each edge at the sub-pixel crossing, or at the picture's edge when the white reaches it.
    std::uint32_t top = y, bottom = y;
    while (top > 0 && luma_at(p, x, top - 1) >= threshold)
        --top;
    while (bottom + 1 < p.height && luma_at(p, x, bottom + 1) >= threshold)
        ++bottom;
    const double above = top > 0 ? crossing(luma_at(p, x, top - 1), luma_at(p, x, top), top - 1, threshold) : 0.0;
    const double below = bottom + 1 < p.height ? crossing(luma_at(p, x, bottom), luma_at(p, x, bottom + 1), bottom, threshold)
                                               : static_cast<double>(p.height);
    return { above, below };
}

Rgb mean_rgb(const PictureView& p, const double* cells, std::size_t count, double left, double cell, std::uint32_t y)
{
    Rgb sum { 0, 0, 0 };
    for (std::size_t i = 0; i < count; ++i) {
        // The cell centre left+(c+0.5)*cell is turned into a pixel index, whose centre sits at
        // index+0.5, and rounded. Example: left 10, cell 4, c 1 gives 15.5, so pixel 16.
        const double x = std::clamp(left + (cells[i] + 0.5) * cell - 0.5, 0.0, static_cast<double>(p.width - 1));
        const Rgb c = rgb_at(p, static_cast<std::uint32_t>(std::lround(x)), y);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
    }
    const auto n = static_cast<float>(count);
    return { sum.r / n, sum.g / n, sum.b / n };
}

std::optional<FrameCodeReading> read_at(const PictureView& p, std::uint32_t y, std::vector<float>& row, std::vector<Run>& runs)
{
    luma_row(p, y, row);
    const std::optional<RowReading> first = read_row(row, first_threshold, runs);
    if (!first)
        return std::nullopt;
    // The row found may graze the cells' top or bottom, where they are only
    // partly white: read again in the middle of their height, then once more
    // with the threshold half way between the levels found there.
    const auto mark_x = static_cast<std::uint32_t>(std::clamp(std::floor(first->left + 2.5 * first->cell), 0.0, double(p.width - 1)));
    // mark_x is the centre of cell 2, the middle of the start mark, so this column gives the
    // marks' vertical extent.
    const auto [top0, bottom0] = vertical_extent(p, mark_x, y, first_threshold);
    const auto middle = static_cast<std::uint32_t>(std::clamp(std::floor((top0 + bottom0) / 2), 0.0, double(p.height - 1)));
    luma_row(p, middle, row);
    // Each re-read falls back to the previous reading when it fails, so a code found in the first
    // pass is always returned.
    const RowReading at_middle = read_row(row, first_threshold, runs).value_or(*first);
    const float threshold = (at_middle.white + at_middle.black) / 2;
    const RowReading found = read_row(row, threshold, runs).value_or(at_middle);
    const auto [band_top, band_bottom] = vertical_extent(p, mark_x, middle, threshold);
    // The white band is taken as two cells tall, and the box as starting one cell above it.
    const double cell_y = (band_bottom - band_top) / 2;
    // With frame_code_cells at 86, cells 1–3 and 82–84 are the two marks; 0, 4, 81 and 85 are the
    // black cells beside them.
    static constexpr double white_cells[] = { 1, 2, 3, frame_code_cells - 4, frame_code_cells - 3, frame_code_cells - 2 };
    static constexpr double black_cells[] = { 0, 4, frame_code_cells - 5, frame_code_cells - 1 };
    return FrameCodeReading {
        .frame = found.frame,
        .sender = found.sender,
        .left = found.left,
        .top = band_top - cell_y,
        .cell_x = found.cell,
        .cell_y = cell_y,
        .white = mean_rgb(p, white_cells, std::size(white_cells), found.left, found.cell, middle),
        .black = mean_rgb(p, black_cells, std::size(black_cells), found.left, found.cell, middle),
        .row = middle,
    };
}

} // namespace

// Takes one bit at a time from bit count-1 down, xoring in the polynomial when the bit leaving the
// top differs from the incoming data bit; bits above count are ignored.
std::uint8_t frame_code_crc8(std::uint64_t bits, int count)
{
    std::uint8_t crc = 0;
    for (int i = count - 1; i >= 0; --i) {
        const bool top = ((crc >> 7) & 1u) ^ ((bits >> i) & 1u);
        crc = static_cast<std::uint8_t>(crc << 1);
        if (top)
            crc ^= 0x07;
    }
    return crc;
}

std::uint32_t frame_code_sender_id(std::string_view sender_id)
{
    // FNV-1a over the bytes, with the standard 32-bit offset basis and prime.
    std::uint32_t h = 0x811c9dc5u;
    for (const char ch : sender_id) {
        h ^= static_cast<std::uint8_t>(ch);
        h *= 0x01000193u;
    }
    // The higher bits are folded down by xor before masking to 10 bits, and a result of 0 becomes
    // 1, so 0 never appears as an id.
    const std::uint32_t folded = (h ^ (h >> 10) ^ (h >> 20)) & ((1u << frame_code_sender_bits) - 1);
    return folded == 0 ? 1 : folded;
}

std::optional<FrameCodeReading> read_frame_code(const PictureView& picture, std::optional<std::uint32_t> start_row)
{
    // Pictures narrower than 8 pixels, or with no rows, are never searched.
    if (picture.width < 8 || picture.height == 0)
        return std::nullopt;
    std::vector<float> row;
    std::vector<Run> runs;
    // A start row outside the picture is ignored and only the full scan runs.
    if (start_row && *start_row < picture.height) {
        if (auto found = read_at(picture, *start_row, row, runs))
            return found;
    }
    // Every other row: the code's cells are at least two rows tall in any
    // picture it can be read from.
    for (std::uint32_t y = picture.height - 1;; y -= 2) {
        if (auto found = read_at(picture, y, row, runs))
            return found;
        // Steps down by two from height-1: height 5 reads rows 4, 2, 0 and height 4 reads rows 3,
        // 1; checking before the subtraction keeps y from wrapping below 0.
        if (y < 2)
            break;
    }
    return std::nullopt;
}

} // namespace barsmith::ndi
