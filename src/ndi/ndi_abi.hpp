#pragma once

// The NDI runtime's records and entry points, in the runtime's own binary
// layout (natural alignment of the 64-bit ABI).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace barsmith::ndi {

struct NdiSendCreateDescriptor {
    const char* source_name;
    const char* groups;
    bool clock_video;
    bool clock_audio;
};

struct NdiVideoFrameV2 {
    std::int32_t x_resolution;
    std::int32_t y_resolution;
    std::uint32_t fourcc;
    std::int32_t frame_rate_n;
    std::int32_t frame_rate_d;
    float picture_aspect_ratio;
    std::int32_t frame_format_type;
    std::int64_t timecode;
    const std::uint8_t* data;
    std::int32_t line_stride_in_bytes;
    const char* metadata;
    std::int64_t timestamp;
};

// The four characters R, G, B, A in memory order, whatever the byte order.
inline constexpr std::uint32_t fourcc_rgba = std::bit_cast<std::uint32_t>(std::array<char, 4> { 'R', 'G', 'B', 'A' });
inline constexpr std::int32_t frame_format_progressive = 1;
// The runtime synthesises the timecode when given the largest signed value.
inline constexpr std::int64_t timecode_synthesize = INT64_MAX;

using NdiInitializeFn = bool();
using NdiSendCreateFn = void*(const NdiSendCreateDescriptor*);
using NdiSendDestroyFn = void(void*);
using NdiSendVideoV2Fn = void(void*, const NdiVideoFrameV2*);

inline constexpr const char* initialize_symbol = "NDIlib_initialize";
inline constexpr const char* send_create_symbol = "NDIlib_send_create";
inline constexpr const char* send_destroy_symbol = "NDIlib_send_destroy";
inline constexpr const char* send_video_symbol = "NDIlib_send_send_video_v2";

static_assert(sizeof(void*) == 8, "the NDI runtime is 64-bit only");
static_assert(sizeof(bool) == 1 && sizeof(float) == 4);

static_assert(offsetof(NdiSendCreateDescriptor, source_name) == 0);
static_assert(offsetof(NdiSendCreateDescriptor, groups) == 8);
static_assert(offsetof(NdiSendCreateDescriptor, clock_video) == 16);
static_assert(offsetof(NdiSendCreateDescriptor, clock_audio) == 17);
static_assert(sizeof(NdiSendCreateDescriptor) == 24);

static_assert(offsetof(NdiVideoFrameV2, x_resolution) == 0);
static_assert(offsetof(NdiVideoFrameV2, y_resolution) == 4);
static_assert(offsetof(NdiVideoFrameV2, fourcc) == 8);
static_assert(offsetof(NdiVideoFrameV2, frame_rate_n) == 12);
static_assert(offsetof(NdiVideoFrameV2, frame_rate_d) == 16);
static_assert(offsetof(NdiVideoFrameV2, picture_aspect_ratio) == 20);
static_assert(offsetof(NdiVideoFrameV2, frame_format_type) == 24);
static_assert(offsetof(NdiVideoFrameV2, timecode) == 32);
static_assert(offsetof(NdiVideoFrameV2, data) == 40);
static_assert(offsetof(NdiVideoFrameV2, line_stride_in_bytes) == 48);
static_assert(offsetof(NdiVideoFrameV2, metadata) == 56);
static_assert(offsetof(NdiVideoFrameV2, timestamp) == 64);
static_assert(sizeof(NdiVideoFrameV2) == 72);

} // namespace barsmith::ndi
