/*
 * Serves the front-end files compiled into the program. serve_embedded finds a file by its exact
 * path, brotli_decompress restores it to its recorded size, and content_type_for picks the type
 * from the path's ending.
 */
#include "embedded.hpp"

#include <array>
#include <brotli/decode.h>

namespace barsmith {

std::expected<std::vector<std::byte>, std::string> brotli_decompress(std::span<const unsigned char> compressed, std::size_t original_size)
{
    // The buffer is sized to the recorded size. A stream that would decode to more fails inside
    // the decoder. One that decodes to less is caught by the size check: recorded 100 but decoded
    // 80 gives the shorter-than-recorded error.
    std::vector<std::byte> out(original_size);
    size_t decoded_size = out.size();
    auto result = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded_size, reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS)
        return std::unexpected(std::string("brotli stream is corrupt or larger than recorded"));
    if (decoded_size != original_size)
        return std::unexpected(std::string("brotli stream is shorter than recorded"));
    return out;
}

std::string_view content_type_for(std::string_view path)
{
    struct Type {
        std::string_view extension;
        std::string_view content_type;
    };
    static constexpr std::array<Type, 12> types { {
        { ".html", "text/html; charset=utf-8" },
        { ".js", "text/javascript; charset=utf-8" },
        { ".mjs", "text/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".ico", "image/x-icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".wasm", "application/wasm" },
        { ".txt", "text/plain; charset=utf-8" },
    } };
    // Endings are compared case-sensitively, so "/logo.PNG" falls through to
    // application/octet-stream.
    for (auto const& type : types) {
        if (path.ends_with(type.extension))
            return type.content_type;
    }
    return "application/octet-stream";
}

std::optional<ServedFile> serve_embedded(std::span<const EmbeddedFile> files, std::string_view path)
{
    // The site root and an empty path both serve /index.html.
    if (path == "/" || path.empty())
        path = "/index.html";
    for (auto const& file : files) {
        if (file.path != path)
            continue;
        auto bytes = brotli_decompress(file.data, file.original_size);
        // A corrupt entry gets the same answer as an absent one.
        if (!bytes)
            return std::nullopt;
        return ServedFile { content_type_for(path), std::move(*bytes) };
    }
    return std::nullopt;
}

}
