#include "commands.hpp"

#include "shell/save_dialog.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace barsmith {

namespace {

std::string errno_text(int error)
{
    return std::strerror(error);
}

// Writes every byte, retrying short writes and interrupted calls.
bool write_all(int fd, std::span<const std::byte> bytes, int& error)
{
    auto const* data = reinterpret_cast<const char*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

}

Reply export_blob(std::optional<std::string_view> name_header, std::optional<std::span<const std::byte>> body, shell::SaveDialog& dialog)
{
    std::string_view suggested = name_header.value_or("export.bin");
    if (!body)
        return std::unexpected(std::string("expected raw body"));

    auto choice = dialog.choose_save_path(suggested);
    if (!choice)
        return std::unexpected(choice.error());
    if (!*choice)
        return json::Value(false);

    int fd = ::open((*choice)->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(errno_text(errno));
    int error = 0;
    bool ok = write_all(fd, *body, error);
    // A failed close can be the first report of a failed write (NFS, quota).
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok)
        return std::unexpected(errno_text(error));
    return json::Value(true);
}

void diag(std::string_view msg, const std::filesystem::path& folder)
{
    auto path = folder / "barsmith-diag.log";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // One write call, so concurrent appends land whole as far as O_APPEND allows.
    std::string line;
    line.reserve(msg.size() + 1);
    line.append(msg);
    line += '\n';
    int error = 0;
    write_all(fd, std::as_bytes(std::span(line)), error);
    ::close(fd);
}

std::filesystem::path platform_temp_dir()
{
    char const* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir)
        return tmpdir;
    return "/tmp";
}

}
