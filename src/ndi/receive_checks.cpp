/*
 * Checks what the runtime hands back before any of it is read. A frame must pass its checks in a
 * fixed order: pixel data present, size positive and within the limit, progressive, a known pixel
 * format, then a stride that holds a row. Only then does it become a view that picture.cpp may
 * read. A source list yields the names that are usable, and only a list it cannot read at all is
 * refused.
 */
#include "receive_checks.hpp"

#include "common/text.hpp"

#include <cstring>

namespace barsmith::ndi {

namespace {

std::string fourcc_text(std::uint32_t fourcc)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The low byte comes first. A byte that is not printable shows as '?', so the log line
        // never carries control bytes.
        const auto ch = static_cast<char>((fourcc >> (8 * i)) & 0xff);
        text += (ch >= 0x20 && ch < 0x7f) ? ch : '?';
    }
    return text;
}

} // namespace

std::expected<PictureView, std::string> check_received_frame(const NdiVideoFrameV2& frame)
{
    const auto refuse = [](std::string why) { return std::unexpected("received frame refused: " + std::move(why)); };
    if (frame.data == nullptr)
        return refuse("no pixel data");
    // The sizes are signed. Zero and negative values are refused here, before the casts to
    // unsigned further down.
    if (frame.x_resolution <= 0 || frame.y_resolution <= 0)
        return refuse("size " + std::to_string(frame.x_resolution) + " × " + std::to_string(frame.y_resolution));
    if (frame.x_resolution > max_received_side || frame.y_resolution > max_received_side)
        return refuse("size " + std::to_string(frame.x_resolution) + " × " + std::to_string(frame.y_resolution)
            + " larger than " + std::to_string(max_received_side) + " on a side");
    if (frame.frame_format_type != frame_format_progressive)
        return refuse("not a progressive frame (format type " + std::to_string(frame.frame_format_type) + ")");
    PixelFormat format;
    std::int64_t bytes_per_pixel = 4;
    if (frame.fourcc == fourcc_rgba || frame.fourcc == fourcc_rgbx) {
        format = PixelFormat::rgba;
    } else if (frame.fourcc == fourcc_bgra || frame.fourcc == fourcc_bgrx) {
        format = PixelFormat::bgra;
    } else if (frame.fourcc == fourcc_uyvy) {
        format = PixelFormat::uyvy;
        bytes_per_pixel = 2;
        // An odd width would leave its last pixel with half a group.
        if (frame.x_resolution % 2 != 0)
            return refuse("UYVY frame of odd width " + std::to_string(frame.x_resolution));
    } else {
        return refuse("pixel format " + fourcc_text(frame.fourcc) + " (only RGBA, RGBX, BGRA, BGRX and UYVY are read)");
    }
    // The width is at most 8192, so a row is at most 32768 bytes. A 1920-wide frame needs 7680
    // bytes in RGBA and 3840 in UYVY.
    const std::int64_t row = std::int64_t(frame.x_resolution) * bytes_per_pixel;
    const std::int64_t stride = frame.line_stride_in_bytes;
    // This also refuses a negative stride. Rows shorter than a pixel row would overlap.
    if (stride < row)
        return refuse("line stride " + std::to_string(stride) + " shorter than a row of " + std::to_string(row) + " bytes");
    // The limit is 8192 × 4 × 2 = 65536 bytes.
    if (stride > max_received_stride)
        return refuse("line stride " + std::to_string(stride) + " beyond " + std::to_string(max_received_stride) + " bytes");
    return PictureView {
        .data = frame.data,
        .width = static_cast<std::uint32_t>(frame.x_resolution),
        .height = static_cast<std::uint32_t>(frame.y_resolution),
        .stride = static_cast<std::size_t>(stride),
        .format = format,
    };
}

std::expected<std::vector<std::string>, std::string> check_found_sources(const NdiSource* sources, std::uint32_t count)
{
    // No sources means an empty list, even when the pointer is null.
    if (count == 0)
        return std::vector<std::string> {};
    if (sources == nullptr)
        return std::unexpected(std::string("source list refused: ") + std::to_string(count) + " sources but no list");
    if (count > max_found_sources)
        return std::unexpected("source list refused: " + std::to_string(count) + " sources");
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* name = sources[i].ndi_name;
        if (name == nullptr)
            continue;
        // strnlen stops after 513 bytes, so a name without a terminator is scanned no further. A
        // length of 513 marks a name that is too long.
        const std::size_t length = strnlen(name, max_source_name + 1);
        // A bad name is skipped and the other names are kept.
        if (length == 0 || length > max_source_name)
            continue;
        std::string text(name, length);
        if (text::is_valid_unicode(text))
            names.push_back(std::move(text));
    }
    return names;
}

} // namespace barsmith::ndi
