/*
 * Implements the file writes and the temporary folder on POSIX. Both writers open the path with
 * O_CLOEXEC and mode 0666, which the umask narrows, then hand the descriptor to write_and_close.
 * That function loops write_all until every byte is out, closes the descriptor in every case, and
 * turns the first errno into strerror's text.
 */
#include "file_io.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace barsmith {

namespace {

// Writes every byte, retrying short writes and interrupted calls; 0 or errno.
int write_all(int fd, std::span<const std::byte> bytes)
{
    auto const* data = reinterpret_cast<const char*>(bytes.data());
    size_t left = bytes.size();
    // A short write advances by the count actually written: asking for 10 bytes and getting 4
    // leaves `left` at 6 for the next call.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

std::expected<void, std::string> write_and_close(int fd, std::span<const std::byte> bytes)
{
    // The descriptor is closed even after a failed write, so neither caller leaks it; the write's
    // error takes precedence over close's.
    int error = write_all(fd, bytes);
    // A failed close can be the first report of a failed write (NFS, quota).
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return std::unexpected(std::string(std::strerror(error)));
    return {};
}

}

std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::span<const std::byte> bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(std::string(std::strerror(errno)));
    return write_and_close(fd, bytes);
}

std::expected<void, std::string> append_to_file(const std::filesystem::path& path, std::span<const std::byte> bytes)
{
    // O_APPEND moves to the end before each write, so existing bytes are never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(std::string(std::strerror(errno)));
    return write_and_close(fd, bytes);
}

std::filesystem::path platform_temp_dir()
{
    char const* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (tmpdir && *tmpdir)
        return tmpdir;
    return "/tmp";
}

}
