#pragma once

// The few file-system operations the commands need, one implementation per
// platform (file_io_posix.cpp here).

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace barsmith {

// Creates `path` or truncates it, then writes every byte. The error is the
// operating system's description.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::span<const std::byte> bytes);

// Appends `bytes` to `path` in one write, creating the file when missing.
std::expected<void, std::string> append_to_file(const std::filesystem::path& path, std::span<const std::byte> bytes);

// The user's temporary-files folder: $TMPDIR when set and not empty, else /tmp.
std::filesystem::path platform_temp_dir();

}
