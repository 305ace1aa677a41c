// What one 1920 × 1080 × 4 message costs when it crosses processes through a
// freshly created shared-memory region (as the web view's IPC does for every
// large message): writing it into a new memfd, then mapping and copying it out
// on the other side. Against the same copies into a mapping that is kept.
// Every first touch of a new page faults; on some virtual machines that, not
// the copy, is most of the time.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

}

int main()
{
    constexpr size_t size = 1920 * 1080 * 4;
    constexpr int rounds = 40;
    std::vector<unsigned char> source(size, 7), target(size);
    std::vector<double> write_fresh, read_fresh, kept_both;

    int kept_fd = memfd_create("kept", MFD_CLOEXEC);
    if (kept_fd < 0 || ftruncate(kept_fd, size) != 0)
        return 1;
    void* kept = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, kept_fd, 0);
    if (kept == MAP_FAILED)
        return 1;

    for (int i = 0; i < rounds; i++) {
        double t0 = now_ms();
        int fd = memfd_create("fresh", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, size) != 0)
            return 1;
        void* out = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (out == MAP_FAILED)
            return 1;
        std::memcpy(out, source.data(), size);
        double t1 = now_ms();
        void* in = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0); // the receiver's own mapping
        if (in == MAP_FAILED)
            return 1;
        std::memcpy(target.data(), in, size);
        munmap(in, size);
        munmap(out, size);
        close(fd);
        double t2 = now_ms();
        write_fresh.push_back(t1 - t0);
        read_fresh.push_back(t2 - t1);

        t0 = now_ms();
        std::memcpy(kept, source.data(), size);
        std::memcpy(target.data(), kept, size);
        kept_both.push_back(now_ms() - t0);
    }
    std::printf("8.3 MB through a fresh memfd: write %.2f ms, map + copy out %.2f ms (median of %d)\n",
        median(write_fresh), median(read_fresh), rounds);
    std::printf("8.3 MB through a kept mapping: write + copy out %.2f ms\n", median(kept_both));
    munmap(kept, size);
    close(kept_fd);
}
