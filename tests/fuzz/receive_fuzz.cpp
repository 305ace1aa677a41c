// libFuzzer target over what the NDI runtime hands back to the return check:
// any received video descriptor goes through check_received_frame, and a
// frame it accepts is read (frame code, analysis, thumbnail size) from a
// buffer of exactly the size the descriptor promises, so any read past it is
// caught. The send log holds frames whose code the input may imitate.
//
// Input layout: 2 bytes width, 2 bytes height (signed), 4 bytes stride
// (signed), 1 byte format choice, 1 byte flags (bit 0: null data, bit 1:
// interlaced); every remaining byte fills the pixels, repeated.

#include "frame_code_picture.hpp"
#include "receive_checks.hpp"
#include "return_analysis.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace barsmith::ndi;

namespace {

SendLog& fuzz_log()
{
    static SendLog* log = [] {
        auto* made = new SendLog();
        made->set_enabled(true);
        for (std::uint32_t n = 0; n < 3; ++n) {
            const testing::Image img = testing::coded_image(64 * 4, 36 * 4, n, 523);
            made->record("out-1", img.view(), 50.0, Clock::time_point {} + n * std::chrono::milliseconds(20));
        }
        return made;
    }();
    return *log;
}

template <typename T>
T read_le(const std::uint8_t* p)
{
    T v {};
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    static constexpr std::uint32_t formats[] = { fourcc_rgba, fourcc_rgbx, fourcc_bgra, fourcc_bgrx, fourcc_uyvy, 0x32315659, 0 };
    NdiVideoFrameV2 frame {};
    frame.x_resolution = read_le<std::int16_t>(data);
    frame.y_resolution = read_le<std::int16_t>(data + 2);
    frame.line_stride_in_bytes = read_le<std::int32_t>(data + 4);
    frame.fourcc = formats[data[8] % std::size(formats)];
    frame.frame_format_type = (data[9] & 2) ? 0 : frame_format_progressive;
    const std::uint8_t* fill = data + 10;
    const std::size_t fill_size = size - 10;

    // The promise checked against: exactly stride × height bytes.
    std::vector<std::uint8_t> pixels;
    const std::int64_t promised = std::int64_t(std::max(0, frame.line_stride_in_bytes)) * std::max<std::int32_t>(0, frame.y_resolution);
    if (promised > 0 && promised <= (16 << 20)) {
        pixels.resize(std::size_t(promised));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = fill_size ? fill[i % fill_size] : 0;
    }
    frame.data = (data[9] & 1) || pixels.empty() ? nullptr : pixels.data();

    const auto picture = check_received_frame(frame);
    if (!picture)
        return 0;
    if (std::int64_t(picture->stride) * picture->height > std::int64_t(pixels.size()))
        __builtin_trap(); // accepted more than the descriptor promised
    ReturnAnalysis analysis(fuzz_log());
    analysis.analyse(*picture, Clock::time_point {} + std::chrono::milliseconds(70));
    analysis.analyse(*picture, Clock::time_point {} + std::chrono::milliseconds(90));
    volatile double sink = analysis.figures().scale_x + analysis.figures().jitter_ms;
    (void)sink;
    return 0;
}
