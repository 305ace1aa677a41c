/*
 * Maps a frame region read-only from a descriptor and hands out spans into its equally sized
 * slots. attach checks the layout and the shrink seal, then maps the whole region. The mapping is
 * kept in a shared_ptr whose deleter unmaps it, so release only drops this object's hold; holders
 * of mapping() keep the memory mapped. frame checks the generation, slot and length against the
 * current region before computing a slot's address.
 */
#include "shared_frames.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barsmith::shell {

SharedFrames::~SharedFrames()
{
    release();
}

void SharedFrames::release()
{
    // Unmapped once the last holder of the mapping lets go.
    m_mapping.reset();
    m_data = nullptr;
    m_generation = 0;
    m_slot_size = 0;
    m_slots = 0;
}

std::expected<void, std::string> SharedFrames::attach(int fd, std::uint32_t generation, std::uint64_t slot_size, std::uint32_t slots)
{
    // Closes the descriptor on every return, success included; an mmap mapping stays valid after
    // its descriptor is closed.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                close(fd);
        }
    } closer { fd };
    // Released before any check, so a failed attach leaves no region, and frame then fails for
    // every generation.
    release();
    if (fd < 0)
        return std::unexpected(std::string("no frame region"));
    // Dividing instead of multiplying avoids overflow: with 16 slots and a 2 GiB limit, slot_size
    // may be at most 128 MiB.
    if (generation == 0 || slots == 0 || slots > max_frame_slots || slot_size == 0 || slot_size > max_frame_region / slots)
        return std::unexpected(std::string("bad frame region layout"));
    int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || !(seals & F_SEAL_SHRINK))
        return std::unexpected(std::string("the frame region is not sealed against shrinking"));
    struct stat info { };
    auto size = slot_size * slots;
    // Checked after the seal, so the file cannot become smaller than this size later.
    if (fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) < size)
        return std::unexpected(std::string("the frame region is smaller than its layout"));
    void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return std::unexpected(std::string("cannot map the frame region"));
    m_mapping = std::shared_ptr<const void>(data, [size](const void* mapped) { munmap(const_cast<void*>(mapped), size); });
    m_data = data;
    m_generation = generation;
    m_slot_size = slot_size;
    m_slots = slots;
    return {};
}

std::expected<std::span<const std::byte>, std::string> SharedFrames::frame(std::uint32_t generation, std::uint32_t slot, std::uint64_t length) const
{
    if (!m_data || generation != m_generation)
        return std::unexpected(std::string("unknown frame region"));
    if (slot >= m_slots)
        return std::unexpected(std::string("frame slot out of range"));
    if (length > m_slot_size)
        return std::unexpected(std::string("frame longer than its slot"));
    // Computed in 64 bits, since m_slot_size is 64-bit: slot 2 with 8 MiB slots starts at 16 MiB.
    auto const* start = static_cast<const std::byte*>(m_data) + slot * m_slot_size;
    return std::span<const std::byte>(start, static_cast<std::size_t>(length));
}

}
