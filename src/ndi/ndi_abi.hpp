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

// Finding and receiving, as the NDI SDK's documentation declares them
// (NDIlib_find_create_t, NDIlib_source_t, NDIlib_recv_create_v3_t and the
// functions below). The video frame record is the sending one: for a
// received frame the runtime fills it in, and `line_stride_in_bytes` shares
// its place with the data size of compressed formats, which are not asked for.
struct NdiFindCreateDescriptor {
    bool show_local_sources;
    const char* groups;
    const char* extra_ips;
};

struct NdiSource {
    const char* ndi_name;
    const char* url_address;
};

struct NdiRecvCreateV3Descriptor {
    NdiSource source_to_connect_to;
    std::int32_t color_format;
    std::int32_t bandwidth;
    bool allow_video_fields;
    const char* ndi_recv_name;
};

inline constexpr std::uint32_t fourcc_rgbx = std::bit_cast<std::uint32_t>(std::array<char, 4> { 'R', 'G', 'B', 'X' });
inline constexpr std::uint32_t fourcc_bgra = std::bit_cast<std::uint32_t>(std::array<char, 4> { 'B', 'G', 'R', 'A' });
inline constexpr std::uint32_t fourcc_bgrx = std::bit_cast<std::uint32_t>(std::array<char, 4> { 'B', 'G', 'R', 'X' });
inline constexpr std::uint32_t fourcc_uyvy = std::bit_cast<std::uint32_t>(std::array<char, 4> { 'U', 'Y', 'V', 'Y' });
// UYVY for pictures without alpha, RGBA for those with.
inline constexpr std::int32_t recv_color_format_uyvy_rgba = 3;
inline constexpr std::int32_t recv_bandwidth_highest = 100;
// What a capture returned.
inline constexpr std::int32_t frame_type_none = 0;
inline constexpr std::int32_t frame_type_video = 1;
inline constexpr std::int32_t frame_type_error = 4;

using NdiFindCreateV2Fn = void*(const NdiFindCreateDescriptor*);
using NdiFindDestroyFn = void(void*);
using NdiFindGetCurrentSourcesFn = const NdiSource*(void*, std::uint32_t*);
using NdiRecvCreateV3Fn = void*(const NdiRecvCreateV3Descriptor*);
using NdiRecvDestroyFn = void(void*);
using NdiRecvCaptureV2Fn = std::int32_t(void*, NdiVideoFrameV2*, void* audio, void* metadata, std::uint32_t timeout_ms);
using NdiRecvFreeVideoV2Fn = void(void*, const NdiVideoFrameV2*);

inline constexpr const char* find_create_symbol = "NDIlib_find_create_v2";
inline constexpr const char* find_destroy_symbol = "NDIlib_find_destroy";
inline constexpr const char* find_sources_symbol = "NDIlib_find_get_current_sources";
inline constexpr const char* recv_create_symbol = "NDIlib_recv_create_v3";
inline constexpr const char* recv_destroy_symbol = "NDIlib_recv_destroy";
inline constexpr const char* recv_capture_symbol = "NDIlib_recv_capture_v2";
inline constexpr const char* recv_free_video_symbol = "NDIlib_recv_free_video_v2";

static_assert(sizeof(void*) == 8, "the NDI runtime is 64-bit only");

static_assert(offsetof(NdiFindCreateDescriptor, groups) == 8);
static_assert(offsetof(NdiFindCreateDescriptor, extra_ips) == 16);
static_assert(sizeof(NdiFindCreateDescriptor) == 24);
static_assert(sizeof(NdiSource) == 16);
static_assert(offsetof(NdiRecvCreateV3Descriptor, color_format) == 16);
static_assert(offsetof(NdiRecvCreateV3Descriptor, bandwidth) == 20);
static_assert(offsetof(NdiRecvCreateV3Descriptor, allow_video_fields) == 24);
static_assert(offsetof(NdiRecvCreateV3Descriptor, ndi_recv_name) == 32);
static_assert(sizeof(NdiRecvCreateV3Descriptor) == 40);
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
