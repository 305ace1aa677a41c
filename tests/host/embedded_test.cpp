/*
 * Tests serve_embedded, brotli_decompress and content_type_for against data compressed in the test
 * with the Brotli encoder. Each EmbeddedFile pairs a path with its compressed bytes and recorded
 * plain size. Serving a path decompresses those bytes and attaches a type chosen by extension, and
 * the root path serves index.html.
 */
#include "embedded.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

using namespace barsmith;

namespace {

std::vector<unsigned char> compress(std::string_view text)
{
    // The buffer is Brotli's worst-case bound plus slack. size is in-out: it comes back as the
    // bytes written, and the vector is cut to it.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    size_t size = out.size();
    bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
    EXPECT_TRUE(ok);
    out.resize(size);
    return out;
}

std::string as_text(const std::vector<std::byte>& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

TEST(Embedded, ServesDecompressedFilesWithTheirTypesAndNothingElse)
{
    std::string html = "<!doctype html><title>Barsmith</title>";
    std::string script(200000, 'x'); // larger than one decoder buffer
    auto html_br = compress(html);
    auto script_br = compress(script);
    EmbeddedFile files[] = {
        { "/index.html", html_br, html.size() },
        { "/assets/index-AbC123.js", script_br, script.size() },
    };

    auto index = serve_embedded(files, "/index.html");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
    EXPECT_EQ(as_text(index->bytes), html);
    ASSERT_TRUE(serve_embedded(files, "/"));
    EXPECT_EQ(as_text(serve_embedded(files, "/")->bytes), html);

    auto js = serve_embedded(files, "/assets/index-AbC123.js");
    ASSERT_TRUE(js);
    EXPECT_EQ(js->content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(as_text(js->bytes), script);

    // Lookup is exact. A different name, another extension, a bare directory, a parent step or a
    // path without the leading slash matches nothing.
    for (std::string_view missing : { "/assets/index-other.js", "/index.htm", "/assets/", "/../index.html", "index.html" })
        EXPECT_FALSE(serve_embedded(files, missing)) << missing;
}

TEST(Embedded, CorruptOrMisrecordedDataIsRefused)
{
    auto good = compress("hello");
    // The recorded size must equal the decompressed length exactly, whether it is too small or too
    // large. A stream cut in half is refused rather than returned in part.
    EXPECT_TRUE(brotli_decompress(good, 5));
    EXPECT_FALSE(brotli_decompress(good, 4)); // recorded too small
    EXPECT_FALSE(brotli_decompress(good, 6)); // recorded too large
    std::vector<unsigned char> corrupt(good.begin(), good.end());
    corrupt.resize(corrupt.size() / 2);
    EXPECT_FALSE(brotli_decompress(corrupt, 5));
}

TEST(Embedded, ContentTypes)
{
    EXPECT_EQ(content_type_for("/assets/index-DXPNxO9K.css"), "text/css; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/logo.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/assets/font.woff2"), "font/woff2");
    // An unrecognised extension falls back to application/octet-stream.
    EXPECT_EQ(content_type_for("/assets/data.bin"), "application/octet-stream");
}

}
