/*
 * Checks the H.264 encoder end to end. RGBA frames go in, and chunks come out in input order with
 * key frames exactly where asked. The configuration record must be High profile at the requested
 * level, and the average bitrate must land near the target. Colour must be BT.709 limited range
 * that a decoder turns back into the source RGB within two code values. decode_h264 replays the
 * record and chunks through libavcodec to see what a player sees. The file also checks refusals at
 * open and encode, the codec-string level parser and the VBV limits derived from a level.
 */
#include "decode.hpp"
#include "h264_encoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

using namespace barsmith::encode;
using barsmith::encode::testing::decode_h264;

namespace {

using Rgb = std::array<int, 3>;

// An RGBA image in row-major order, 4 bytes a pixel with no row padding; set always writes opaque
// alpha.
struct Picture {
    int width, height;
    std::vector<std::byte> rgba;
    void set(int x, int y, Rgb c)
    {
        // For example, at width 320 pixel (2, 1) starts at byte (1 × 320 + 2) × 4 = 1288.
        auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = std::byte(c[0]);
        p[1] = std::byte(c[1]);
        p[2] = std::byte(c[2]);
        p[3] = std::byte(255);
    }
};

Picture blank(int width, int height)
{
    return { width, height, std::vector<std::byte>(static_cast<std::size_t>(width) * height * 4) };
}

// Noise that moves each frame: no encoder can make it cheap, so the rate
// control alone decides the size.
Picture noise(int width, int height, unsigned seed)
{
    auto picture = blank(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y, { int(random() & 255), int(random() & 255), int(random() & 255) });
    return picture;
}

H264Settings settings(int width, int height, std::int64_t bitrate, int level = 40)
{
    return { .width = width, .height = height, .fps_num = 25, .fps_den = 1, .bitrate = bitrate, .level = level };
}

std::unique_ptr<H264Encoder> open_or_fail(const H264Settings& s)
{
    auto encoder = H264Encoder::open(s);
    EXPECT_TRUE(encoder) << (encoder ? "" : encoder.error());
    // Returns null on failure, so each caller must ASSERT_TRUE on the result before using it.
    return encoder ? std::move(*encoder) : nullptr;
}

void append(Chunks& all, std::expected<Chunks, std::string> more)
{
    // An ASSERT inside a void helper returns only from this helper, so the calling test keeps
    // running with whatever it has appended.
    ASSERT_TRUE(more) << more.error();
    std::move(more->begin(), more->end(), std::back_inserter(all));
}

// BT.709 limited range back to full-range RGB, as a player does.
Rgb to_rgb(double y, double u, double v)
{
    // Example: y = 235 with u = v = 128 gives 1.164383 × 219 ≈ 255 on every channel, which is
    // white.
    double r = 1.164383 * (y - 16) + 1.792741 * (v - 128);
    double g = 1.164383 * (y - 16) - 0.213249 * (u - 128) - 0.532909 * (v - 128);
    double b = 1.164383 * (y - 16) + 2.112402 * (u - 128);
    auto clamp = [](double c) { return int(std::lround(std::min(255.0, std::max(0.0, c)))); };
    return { clamp(r), clamp(g), clamp(b) };
}

}

TEST(H264Encoder, KeyFramesExactlyWhereAskedAndFramesInOrder)
{
    auto encoder = open_or_fail(settings(320, 240, 10'000'000));
    ASSERT_TRUE(encoder);
    Chunks chunks;
    // Every 20th frame is a cut to new noise, which a scene-cut detector
    // would make a key frame of; key frames are asked for at 0, 50 and 100.
    constexpr int frames = 130;
    auto picture = noise(320, 240, 1);
    for (int k = 0; k < frames; ++k) {
        // New noise appears at 0, 20, 40, …, 120, but only 0, 50 and 100 ask for a key frame. The
        // cuts at 20, 40, 60 and the others must therefore not become key frames on their own.
        if (k % 20 == 0)
            picture = noise(320, 240, 100 + k);
        append(chunks, encoder->encode(picture.rgba, k, k % 50 == 0));
    }
    append(chunks, encoder->flush());
    // Each frame must yield exactly one chunk once flush has run.
    ASSERT_EQ(chunks.size(), std::size_t(frames));
    for (int k = 0; k < frames; ++k) {
        EXPECT_EQ(chunks[k].index, k);
        EXPECT_EQ(chunks[k].key, k % 50 == 0) << "frame " << k;
    }
    auto decoded = decode_h264(encoder->description(), chunks);
    ASSERT_EQ(decoded.frames.size(), std::size_t(frames));
    for (int k = 0; k < frames; ++k)
        EXPECT_EQ(decoded.frames[k]->key_frame != 0, k % 50 == 0) << "decoded frame " << k;
}

TEST(H264Encoder, RecordIsHighProfileAtTheLevelAsked)
{
    struct Case {
        int width, height, level;
    };
    // Levels 40, 51 and 60 are 4, 5.1 and 6, the same values the codec strings below decode to.
    for (auto c : { Case { 320, 240, 40 }, Case { 640, 360, 51 }, Case { 320, 240, 60 } }) {
        auto encoder = open_or_fail(settings(c.width, c.height, 10'000'000, c.level));
        ASSERT_TRUE(encoder);
        auto const& record = encoder->description();
        ASSERT_GE(record.size(), 8u);
        // Byte 0 is the record version, byte 1 the profile, byte 3 the level, and the low two bits
        // of byte 4 hold the NAL length size minus one.
        EXPECT_EQ(std::to_integer<int>(record[0]), 1);
        EXPECT_EQ(std::to_integer<int>(record[1]), 100) << "High profile";
        EXPECT_EQ(std::to_integer<int>(record[3]), c.level);
        EXPECT_EQ(std::to_integer<int>(record[4]) & 3, 3) << "4-byte NAL lengths";
    }
}

TEST(H264Encoder, AverageBitrateFollowsTheRateAsked)
{
    for (std::int64_t bitrate : { 2'000'000, 6'000'000 }) {
        auto encoder = open_or_fail(settings(640, 360, bitrate));
        ASSERT_TRUE(encoder);
        Chunks chunks;
        constexpr int frames = 100;
        for (int k = 0; k < frames; ++k)
            append(chunks, encoder->encode(noise(640, 360, k).rgba, k, k % 50 == 0));
        append(chunks, encoder->flush());
        std::size_t bytes = 0;
        for (auto const& chunk : chunks)
            bytes += chunk.data.size();
        // 100 frames at 25 fps last 4 s, so rate = bytes × 8 × 25 / 100. For example, 2 Mbit/s
        // needs about 1 000 000 bytes in total, and ±15 % is accepted.
        double rate = bytes * 8.0 * 25 / frames;
        EXPECT_GT(rate, bitrate * 0.85) << "asked " << bitrate;
        EXPECT_LT(rate, bitrate * 1.15) << "asked " << bitrate;
    }
}

TEST(H264Encoder, BarsDecodeWithinTwoCodeValuesAndBt709LimitedIsSignalled)
{
    // 75 % bars over 100 % bars, each bar 64 × 64 px.
    constexpr std::array<Rgb, 7> hues { { { 1, 1, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 0, 1, 0 }, { 1, 0, 1 }, { 1, 0, 0 }, { 0, 0, 1 } } };
    constexpr int bar = 64;
    auto picture = blank(bar * 7, bar * 2);
    auto colour = [&](int row, int i) {
        // Row 0 uses 191 for the 75 % bars and row 1 uses 255, on a 448 × 128 picture.
        int level = row == 0 ? 191 : 255;
        return Rgb { hues[i][0] * level, hues[i][1] * level, hues[i][2] * level };
    };
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.set(x, y, colour(y / bar, x / bar));

    auto encoder = open_or_fail(settings(picture.width, picture.height, 10'000'000));
    ASSERT_TRUE(encoder);
    Chunks chunks;
    append(chunks, encoder->encode(picture.rgba, 0, true));
    append(chunks, encoder->flush());
    auto decoded = decode_h264(encoder->description(), chunks);
    ASSERT_EQ(decoded.frames.size(), 1u);
    auto const& frame = *decoded.frames[0];
    // MPEG range means limited range (16–235 for luma), which to_rgb assumes.
    EXPECT_EQ(frame.color_range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(frame.colorspace, AVCOL_SPC_BT709);
    EXPECT_EQ(frame.color_primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(frame.color_trc, AVCOL_TRC_BT709);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 7; ++i) {
            // Samples the centre of each bar, 32 px from its edges, so neighbouring chroma cannot
            // leak in. The chroma planes are read at half the position on both axes, which assumes
            // 4:2:0.
            int x = i * bar + bar / 2, y = row * bar + bar / 2;
            auto got = to_rgb(frame.data[0][y * frame.linesize[0] + x], frame.data[1][y / 2 * frame.linesize[1] + x / 2],
                frame.data[2][y / 2 * frame.linesize[2] + x / 2]);
            auto want = colour(row, i);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 2) << (row ? "100 %" : "75 %") << " bar " << i << " channel " << c;
        }
    }
}

TEST(H264Encoder, RefusesWhatItCannotEncode)
{
    struct Case {
        const char* what;
        H264Settings settings;
    };
    for (auto const& c : {
             // 39 is not a known level, and 30 Mbit/s is above the 25 Mbit/s cap that vbv_for
             // gives level 40 below.
             Case { "odd width", settings(321, 240, 10'000'000) },
             Case { "no height", settings(320, 0, 10'000'000) },
             Case { "no frame rate", { 320, 240, 0, 1, 10'000'000, 40 } },
             Case { "unknown level", settings(320, 240, 10'000'000, 39) },
             Case { "bitrate past level 4", settings(320, 240, 30'000'000, 40) },
         })
        EXPECT_FALSE(H264Encoder::open(c.settings)) << c.what;

    auto encoder = open_or_fail(settings(320, 240, 10'000'000));
    ASSERT_TRUE(encoder);
    // 320 × 240 × 4 = 307 200 bytes, so a frame four bytes short has 307 196, the figure the error
    // must quote.
    auto short_frame = encoder->encode(std::vector<std::byte>(320 * 240 * 4 - 4), 0, true);
    ASSERT_FALSE(short_frame);
    EXPECT_NE(short_frame.error().find("307196 bytes"), std::string::npos) << short_frame.error();
}

TEST(H264Encoder, CodecStringsNameTheirLevel)
{
    // The last two hex digits give the level times ten: 0x28 = 40, 0x2a = 42, 0x33 = 51, 0x3c =
    // 60. A profile byte other than 0x64, level 0x20 and a string one digit short all give
    // nullopt.
    EXPECT_EQ(high_profile_level("avc1.640028"), 40);
    EXPECT_EQ(high_profile_level("avc1.64002a"), 42);
    EXPECT_EQ(high_profile_level("avc1.640033"), 51);
    EXPECT_EQ(high_profile_level("avc1.64003c"), 60);
    EXPECT_EQ(high_profile_level("avc1.42e01f"), std::nullopt) << "baseline";
    EXPECT_EQ(high_profile_level("avc1.640020"), std::nullopt) << "level 3.2";
    EXPECT_EQ(high_profile_level("avc1.64003"), std::nullopt);
}

TEST(H264Encoder, VbvStaysWithinTheLevel)
{
    // High profile: 1.25 × MaxBR and MaxCPB.
    auto level4 = vbv_for(40, 10'000'000);
    ASSERT_TRUE(level4);
    EXPECT_EQ(level4->max_rate, 15'000'000);
    EXPECT_EQ(level4->buffer_size, 20'000'000);
    auto level4_top = vbv_for(40, 24'000'000);
    ASSERT_TRUE(level4_top);
    EXPECT_EQ(level4_top->max_rate, 25'000'000);
    EXPECT_EQ(level4_top->buffer_size, 31'250'000);
    auto level52 = vbv_for(52, 80'000'000);
    ASSERT_TRUE(level52);
    EXPECT_EQ(level52->max_rate, 120'000'000);
    EXPECT_EQ(level52->buffer_size, 160'000'000);
}
