#pragma once

// The UI process's side of the frame region: pixels the web process wrote
// into a shared memory region it made once and handed over as a file
// descriptor. Mapping it once and keeping the mapping is the point: copying an
// 8 MB frame into fresh memory faults on every page, which costs 20-40 ms a
// frame, a kept mapping about 1 ms.
//
// The region must be sealed against shrinking, so that the web process can
// never cut it short under a reader (that would raise SIGBUS here).
// POSIX only (no GTK or WebKit), so that it can be tested on its own.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace barsmith::shell {

// The most a region may span: room for a few of the largest frames.
inline constexpr std::uint64_t max_frame_region = std::uint64_t { 2 } << 30;
inline constexpr std::uint32_t max_frame_slots = 16;

class SharedFrames {
public:
    SharedFrames() = default;
    ~SharedFrames();
    SharedFrames(const SharedFrames&) = delete;
    SharedFrames& operator=(const SharedFrames&) = delete;

    // Takes `fd` (closed here in every case) as region `generation`: `slots`
    // slots of `slot_size` bytes each. Replaces the previous region.
    std::expected<void, std::string> attach(int fd, std::uint32_t generation, std::uint64_t slot_size, std::uint32_t slots);

    // The first `length` bytes of `slot` in region `generation`, valid until
    // the next `attach`, or for as long as `mapping()` is held.
    std::expected<std::span<const std::byte>, std::string> frame(std::uint32_t generation, std::uint32_t slot, std::uint64_t length) const;

    // Keeps the current region mapped while held, past the next `attach`: a
    // frame may still wait for its NDI sender when a larger region comes.
    std::shared_ptr<const void> mapping() const { return m_mapping; }

private:
    void release();

    std::shared_ptr<const void> m_mapping;
    void* m_data { nullptr };
    std::uint32_t m_generation { 0 };
    std::uint64_t m_slot_size { 0 };
    std::uint32_t m_slots { 0 };
};

}
