#pragma once

// The front-end files compiled into the program (brotli-compressed) and the
// product icon images. The table is generated at build time from whatever
// dist/ and icons/ hold.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace barsmith {

struct EmbeddedFile {
    std::string_view path; // "/index.html", "/assets/index-<hash>.js", ...
    std::span<const unsigned char> data;
    std::size_t original_size { 0 }; // size after decompression; unused for icons
};

// Generated: the brotli-compressed front-end files.
std::span<const EmbeddedFile> embedded_front_end();
// Generated: the product icon PNGs, smallest first, uncompressed.
std::span<const EmbeddedFile> embedded_icons();

struct ServedFile {
    std::string_view content_type;
    std::vector<std::byte> bytes;
};

// The decompressed file served under `path` (a URL path, query and fragment
// already removed), or std::nullopt when no such file is embedded.
std::optional<ServedFile> serve_embedded(std::span<const EmbeddedFile> files, std::string_view path);

std::expected<std::vector<std::byte>, std::string> brotli_decompress(std::span<const unsigned char> compressed, std::size_t original_size);

std::string_view content_type_for(std::string_view path);

}
