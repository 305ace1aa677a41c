// The UI process's view of the frame region: it maps only a region sealed
// against shrinking and at least as large as its stated layout, hands out
// exactly the bytes of the slot asked for, and refuses every slot, length or
// generation outside the region it holds.

#include "shell/shared_frames.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using barsmith::shell::SharedFrames;

namespace {

constexpr std::uint64_t slot_size = 64 * 1024;
constexpr std::uint32_t slots = 4;

// A region as the web extension makes it; `seal` false leaves it shrinkable.
int make_region(std::uint64_t size, bool seal = true)
{
    int fd = memfd_create("frames-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    if (seal) {
        EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), 0);
    }
    return fd;
}

void fill(int fd, std::uint64_t offset, std::vector<std::byte> const& bytes)
{
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
}

std::vector<std::byte> pattern(std::size_t size, unsigned seed)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::byte((i * 131 + seed) & 0xff);
    return bytes;
}

}

TEST(SharedFrames, ReadsEachSlotInPlaceAndSeesLaterWrites)
{
    int fd = make_region(slot_size * slots);
    int writer = dup(fd);
    SharedFrames frames;
    ASSERT_TRUE(frames.attach(fd, 1, slot_size, slots));
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        auto bytes = pattern(slot_size - slot, slot);
        fill(writer, slot * slot_size, bytes);
        auto frame = frames.frame(1, slot, bytes.size());
        ASSERT_TRUE(frame) << frame.error();
        ASSERT_EQ(frame->size(), bytes.size());
        EXPECT_EQ(std::memcmp(frame->data(), bytes.data(), bytes.size()), 0) << "slot " << slot;
    }
    // The slot is reused in place: the next frame's bytes are what is read.
    auto next = pattern(100, 77);
    fill(writer, 2 * slot_size, next);
    auto frame = frames.frame(1, 2, next.size());
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::memcmp(frame->data(), next.data(), next.size()), 0);
    close(writer);
}

TEST(SharedFrames, RefusesFramesOutsideTheRegion)
{
    SharedFrames frames;
    EXPECT_FALSE(frames.frame(1, 0, 0)) << "no region yet";
    ASSERT_TRUE(frames.attach(make_region(slot_size * slots), 3, slot_size, slots));
    struct Case {
        std::uint32_t generation, slot;
        std::uint64_t length;
        char const* why;
    };
    for (auto const& bad : {
             Case { 2, 0, 16, "an older region" },
             Case { 4, 0, 16, "a region not yet attached" },
             Case { 3, slots, 16, "slot past the end" },
             Case { 3, 0xffffffff, 16, "huge slot" },
             Case { 3, 0, slot_size + 1, "longer than a slot" },
             Case { 3, slots - 1, ~std::uint64_t { 0 }, "length overflowing" },
         })
        EXPECT_FALSE(frames.frame(bad.generation, bad.slot, bad.length)) << bad.why;
    EXPECT_TRUE(frames.frame(3, slots - 1, slot_size));
    EXPECT_TRUE(frames.frame(3, 0, 0));
}

TEST(SharedFrames, RefusesRegionsThatCouldFailUnderTheReader)
{
    struct Case {
        int fd;
        std::uint64_t slot_size;
        std::uint32_t slots;
        char const* why;
    };
    for (auto const& bad : {
             Case { make_region(slot_size * slots, false), slot_size, slots, "not sealed: could shrink under a read" },
             Case { make_region(slot_size * slots - 1), slot_size, slots, "smaller than its layout" },
             Case { make_region(slot_size), slot_size, 0, "no slots" },
             Case { make_region(slot_size), 0, 1, "empty slots" },
             Case { make_region(slot_size), slot_size, 1000, "too many slots" },
             Case { make_region(slot_size), ~std::uint64_t { 0 } / 2, 2, "layout overflowing" },
             Case { -1, slot_size, 1, "no descriptor" },
         }) {
        SharedFrames frames;
        EXPECT_FALSE(frames.attach(bad.fd, 1, bad.slot_size, bad.slots)) << bad.why;
        EXPECT_FALSE(frames.frame(1, 0, 0)) << bad.why;
    }
    // A refused region also drops the one held before.
    SharedFrames frames;
    ASSERT_TRUE(frames.attach(make_region(slot_size), 1, slot_size, 1));
    EXPECT_FALSE(frames.attach(make_region(slot_size, false), 2, slot_size, 1));
    EXPECT_FALSE(frames.frame(1, 0, 0));
}
