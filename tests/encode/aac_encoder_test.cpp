/*
 * Checks the AAC encoder wrapper. Opening it already fixes the priming delay, the frame size and
 * the decoder configuration, before any audio arrives. Encode takes float blocks of any
 * whole-sample length and returns finished chunks. Flush drains what the encoder still holds, so
 * the chunk count depends on calling open, then encode, then one flush.
 */
#include "aac_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace barsmith::encode;

namespace {

// Builds native-endian float32 bytes holding a 1 kHz sine at 48 kHz with amplitude 0.3, so the
// encoder gets real signal; the byte count is samples × 4.
std::vector<std::byte> tone(std::size_t samples)
{
    std::vector<float> values(samples);
    for (std::size_t k = 0; k < samples; ++k)
        values[k] = 0.3f * float(std::sin(2 * std::numbers::pi * 1000 * double(k) / 48000));
    auto const* bytes = reinterpret_cast<const std::byte*>(values.data());
    return { bytes, bytes + samples * sizeof(float) };
}

}

TEST(AacEncoder, PrimingAndConfigurationKnownAtOpen)
{
    auto encoder = AacEncoder::open({});
    ASSERT_TRUE(encoder) << encoder.error();
    EXPECT_EQ((*encoder)->priming(), 1024);
    EXPECT_EQ((*encoder)->frame_size(), 1024);
    // AAC-LC, 48 kHz, mono (then libavcodec's explicit "no SBR" extension).
    auto const& config = (*encoder)->description();
    ASSERT_GE(config.size(), 2u);
    EXPECT_EQ(config[0], std::byte { 0x11 });
    EXPECT_EQ(config[1], std::byte { 0x88 });
}

TEST(AacEncoder, EveryInputSampleComesOutBehindThePriming)
{
    auto encoder = AacEncoder::open({});
    ASSERT_TRUE(encoder) << encoder.error();
    // Blocks that are not whole AAC frames: 1.5 s in a 48 000 and a 24 000 block.
    std::size_t chunks = 0;
    // Neither 48 000 nor 24 000 is a multiple of 1024 (46.875 and 23.4375 frames), so the encoder
    // must carry the remainder across calls and out through flush.
    for (std::size_t block : { 48000u, 24000u }) {
        auto out = (*encoder)->encode(tone(block), 0, false);
        ASSERT_TRUE(out) << out.error();
        chunks += out->size();
        for (auto const& chunk : *out)
            EXPECT_TRUE(chunk.key);
    }
    auto rest = (*encoder)->flush();
    ASSERT_TRUE(rest) << rest.error();
    chunks += rest->size();
    // 72 000 samples behind 1024 of priming: ceil(73 024 / 1024) chunks.
    EXPECT_EQ(chunks, 72u);
}

TEST(AacEncoder, RefusesBadInput)
{
    EXPECT_FALSE(AacEncoder::open({ .sample_rate = 0 }));
    EXPECT_FALSE(AacEncoder::open({ .channels = 3 }));
    auto encoder = AacEncoder::open({});
    ASSERT_TRUE(encoder) << encoder.error();
    // Six bytes is one and a half floats, so the size check must fail before anything is encoded.
    EXPECT_FALSE((*encoder)->encode(std::vector<std::byte>(6), 0, false)) << "not whole floats";
}
