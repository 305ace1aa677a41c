#pragma once

// Pictures holding a frame code, drawn as the card draws it, and what a chain
// does to them (scaling, a shift, range squeeze, conversion to UYVY), for the
// host's reader and analysis tests.

#include "frame_code.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace barsmith::ndi::testing {

struct Image {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;

    PictureView view() const { return { rgba.data(), width, height, std::size_t(width) * 4, PixelFormat::rgba }; }
};

inline int code_cell(std::uint32_t w, std::uint32_t h)
{
    return std::max(2, int(std::floor(std::min(0.9 * w / frame_code_cells, 0.025 * h))));
}

// The code's box [left, top] at the default place: centred, one cell above the bottom.
inline std::pair<int, int> code_box(std::uint32_t w, std::uint32_t h)
{
    const int c = code_cell(w, h);
    const double ay = 1.0 - 3.0 * c / h;
    return { int(std::lround(0.5 * w - frame_code_cells * c / 2.0)), int(std::lround(ay * h - 2.0 * c)) };
}

// Diagonal stripes of two greys either side of the reader's threshold.
// Made once for each size: a stream of frames copies it.
inline std::vector<std::uint8_t> striped(std::uint32_t w, std::uint32_t h)
{
    static std::mutex mutex;
    static std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> made;
    std::lock_guard lock(mutex);
    if (auto it = made.find({ w, h }); it != made.end())
        return it->second;
    std::vector<std::uint8_t>& rgba = made[{ w, h }];
    rgba.assign(std::size_t(w) * h * 4, 255);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgba[(std::size_t(y) * w + x) * 4 + c] = ((x + y) >> 4) % 2 ? 191 : 64;
    return rgba;
}

// A busy grey background (diagonal stripes) with the code of (frame, sender)
// and a moving square that makes each frame's pixels differ.
inline Image coded_image(std::uint32_t w, std::uint32_t h, std::uint32_t frame, std::uint32_t sender)
{
    Image img { w, h, striped(w, h) };
    auto fill = [&](int x0, int y0, int cw, int ch, std::uint8_t v) {
        for (int y = std::max(0, y0); y < std::min<int>(h, y0 + ch); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(w, x0 + cw); ++x)
                for (int c = 0; c < 3; ++c)
                    img.rgba[(std::size_t(y) * w + x) * 4 + c] = v;
    };
    fill(int(frame * 7 % (w - 40)), 40, 32, 32, 230);
    const std::uint64_t data = (std::uint64_t(frame % frame_code_frame_modulo) << frame_code_sender_bits) | sender;
    const int data_bits = frame_code_frame_bits + frame_code_sender_bits;
    const std::uint64_t bits = (data << frame_code_check_bits) | frame_code_crc8(data, data_bits);
    std::vector<bool> cells { false, true, true, true, false };
    for (int i = frame_code_payload_bits - 1; i >= 0; --i) {
        const bool one = (bits >> i) & 1u;
        cells.push_back(one);
        cells.push_back(!one);
    }
    for (bool cell : { false, true, true, true, false })
        cells.push_back(cell);
    const int c = code_cell(w, h);
    const auto [x0, y0] = code_box(w, h);
    fill(x0, y0, frame_code_cells * c, 4 * c, 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i])
            fill(x0 + int(i) * c, y0 + c, c, 2 * c, 255);
    return img;
}

// Area-average scaling to w × h (what a scaler's filter does when shrinking).
inline Image scaled(const Image& src, std::uint32_t w, std::uint32_t h)
{
    Image out { w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255) };
    const double sx = double(src.width) / w, sy = double(src.height) / h;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const double x0 = x * sx, x1 = x0 + sx, y0 = y * sy, y1 = y0 + sy;
                double sum = 0, area = 0;
                for (int j = int(y0); j < int(std::ceil(y1)); ++j)
                    for (int i = int(x0); i < int(std::ceil(x1)); ++i) {
                        const double a = (std::min(i + 1.0, x1) - std::max(double(i), x0)) * (std::min(j + 1.0, y1) - std::max(double(j), y0));
                        sum += a * src.rgba[(std::size_t(j) * src.width + i) * 4 + c];
                        area += a;
                    }
                out.rgba[(std::size_t(y) * w + x) * 4 + c] = std::uint8_t(std::lround(sum / area));
            }
    return out;
}

inline Image shifted(const Image& src, int dx, int dy)
{
    Image out { src.width, src.height, std::vector<std::uint8_t>(src.rgba.size(), 0) };
    for (std::uint32_t y = 0; y < src.height; ++y)
        for (std::uint32_t x = 0; x < src.width; ++x) {
            const long sx = long(x) - dx, sy = long(y) - dy;
            std::uint8_t* o = &out.rgba[(std::size_t(y) * src.width + x) * 4];
            o[3] = 255;
            if (sx >= 0 && sy >= 0 && sx < long(src.width) && sy < long(src.height))
                std::copy_n(&src.rgba[(std::size_t(sy) * src.width + sx) * 4], 3, o);
        }
    return out;
}

inline Image squeezed_to_limited(Image img)
{
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        if (i % 4 != 3)
            img.rgba[i] = std::uint8_t(std::lround(16 + img.rgba[i] * 219.0 / 255.0));
    return img;
}

// BT.709 limited-range UYVY of an RGBA image (even width).
inline std::vector<std::uint8_t> to_uyvy(const Image& img)
{
    std::vector<std::uint8_t> out(std::size_t(img.width) * img.height * 2);
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; x += 2) {
            double cb = 0, cr = 0, l[2];
            for (int k = 0; k < 2; ++k) {
                const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x + k) * 4];
                l[k] = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
                cb += (p[2] - l[k]) / 1.8556 / 2;
                cr += (p[0] - l[k]) / 1.5748 / 2;
            }
            std::uint8_t* o = &out[(std::size_t(y) * img.width + x) * 2];
            o[0] = std::uint8_t(std::lround(128 + cb * 224 / 255));
            o[1] = std::uint8_t(std::lround(16 + l[0] * 219 / 255));
            o[2] = std::uint8_t(std::lround(128 + cr * 224 / 255));
            o[3] = std::uint8_t(std::lround(16 + l[1] * 219 / 255));
        }
    return out;
}

} // namespace barsmith::ndi::testing
