#pragma once

// What the fake NDI runtime records, and the C entry points through which
// tests read it (resolved with dlsym on the same loaded library).

#include "ndi_abi.hpp"

#include <cstddef>
#include <cstdint>

enum class FakeNdiEventKind : std::int32_t {
    Create = 1,
    Destroy = 2,
    Send = 3,
};

struct FakeNdiEvent {
    FakeNdiEventKind kind;
    std::uint64_t instance; // 1, 2, ... in creation order
    // Create: the descriptor's fields, with the name copied.
    char name[256];
    bool name_truncated;
    bool groups_null;
    bool clock_video;
    bool clock_audio;
    // Send: the frame descriptor as received, and an FNV-1a digest of
    // the line_stride × y_resolution bytes it describes.
    barsmith::ndi::NdiVideoFrameV2 frame;
    std::uint64_t frame_bytes;
    std::uint64_t frame_digest;
};

// Kept even while recording is off (relaxed atomics, no locks).
struct FakeNdiCounters {
    std::uint64_t initialize_calls;
    std::uint64_t creates;
    std::uint64_t destroys;
    std::uint64_t sends;
    // Sends or destroys that ran at the same time as another send or destroy.
    std::uint64_t overlapping_calls;
    // Sends or destroys given an instance that was never created or is already destroyed.
    std::uint64_t bad_instance_uses;
    // Sends waiting inside the runtime right now for a test to let them go.
    std::uint64_t sends_held;
};

using FakeNdiEventCountFn = std::size_t();
using FakeNdiEventFn = bool(std::size_t index, FakeNdiEvent* out);
using FakeNdiCountersFn = void(FakeNdiCounters* out);
using FakeNdiSetFlagFn = void(bool);

inline std::uint64_t fake_ndi_digest(const std::uint8_t* data, std::size_t length)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}
