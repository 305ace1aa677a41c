/*
 * Round-trips the MOV writer for HAP, HAP Q and ProRes HQ. Ten moving test frames and a constant
 * float beep go in. libavformat then reads the file back to check the codec, an exact 25 fps rate
 * and a key frame for every packet. It also checks 16-bit PCM audio at 48 kHz with every sample
 * kept, and the first frame's PSNR against its source. The writer is flushed and destroyed before
 * reading, so the file is complete. Sizes a codec cannot take must be refused before any file
 * exists.
 */
#include "mov_writer.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace barsmith::encode;

namespace {

// Both sides are multiples of 4, which HAP needs, and the 512 px width holds four 128 px bars.
constexpr int width = 512, height = 128, frames = 10;

// Colour bars over a grey ramp, moved by one pixel a frame.
std::vector<std::byte> picture(int k)
{
    std::vector<std::byte> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Bars are 128 px wide and shift left one pixel a frame. Bits 4, 2 and 1 of the bar
            // index switch red, green and blue to 191; for example, x = 300 at k = 0 is bar 2,
            // green only. The lower half is a ramp from 0 to 255.
            int bar = ((x + k) / 128) % 8;
            int r = y < height / 2 ? (bar & 4 ? 191 : 0) : x / 2;
            int g = y < height / 2 ? (bar & 2 ? 191 : 0) : x / 2;
            int b = y < height / 2 ? (bar & 1 ? 191 : 0) : x / 2;
            p[0] = std::byte(r), p[1] = std::byte(g), p[2] = std::byte(b), p[3] = std::byte(255);
        }
    }
    return rgba;
}

std::filesystem::path temp_file(const char* name)
{
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    return std::filesystem::temp_directory_path() / (std::string("barsmith-test-") + std::to_string(getpid()) + "-" + name);
}

struct Read {
    std::string codec;
    AVRational rate {};
    int packets = 0, keys = 0, audio_samples = 0;
    int audio_rate = 0;
    std::string audio_codec;
    // PSNR in dB of the first decoded frame against picture(0).
    double psnr = 0;
};

// Reads the file back with libavformat and decodes its first frame to RGB.
Read read_back(const std::filesystem::path& path)
{
    Read out;
    AVFormatContext* format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    if (!format)
        return out;
    EXPECT_GE(avformat_find_stream_info(format, nullptr), 0);
    EXPECT_STREQ(format->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2");
    // These checks take stream 0 as video and stream 1, when present, as audio.
    AVStream* video = format->streams[0];
    out.codec = avcodec_get_name(video->codecpar->codec_id);
    out.rate = video->avg_frame_rate;
    if (format->nb_streams > 1) {
        out.audio_codec = avcodec_get_name(format->streams[1]->codecpar->codec_id);
        out.audio_rate = format->streams[1]->codecpar->sample_rate;
    }
    AVCodec const* codec = avcodec_find_decoder(video->codecpar->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), video->codecpar);
    EXPECT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    bool decoded = false;
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == 0) {
            ++out.packets;
            out.keys += (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
            // Only the first packet is decoded. This relies on the decoder returning a frame right
            // after that single packet.
            if (!decoded && avcodec_send_packet(decoder.get(), packet.get()) == 0 && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
                decoded = true;
                SwsPtr convert(sws_getContext(width, height, static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_RGBA,
                    SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
                auto const* bt709 = sws_getCoefficients(SWS_CS_ITU709);
                // Uses BT.709 coefficients on both sides, reads the input as full range only when
                // the frame says JPEG range, and writes full-range RGB. Brightness is 0, and
                // contrast and saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
                sws_setColorspaceDetails(convert.get(), bt709, frame->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0, 1 << 16, 1 << 16);
                std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
                std::uint8_t* planes[4] = { rgba.data(), nullptr, nullptr, nullptr };
                int stride[4] = { width * 4, 0, 0, 0 };
                sws_scale(convert.get(), frame->data, frame->linesize, 0, height, planes, stride);
                auto source = picture(0);
                // Away from the bars' vertical edges, where 4:2:2 chroma
                // (ProRes) smears the colour over a pixel or two by design.
                double sum = 0;
                std::size_t count = 0;
                for (std::size_t i = 0; i < rgba.size(); ++i) {
                    auto x = static_cast<int>(i / 4 % width);
                    // Skips alpha and the four columns around each 128 px bar edge: (x + 2) % 128
                    // < 4 matches x = 126, 127, 128 and 129, and x = 0 and 1 at the left.
                    if (i % 4 == 3 || (x + 2) % 128 < 4)
                        continue;
                    sum += std::pow(double(rgba[i]) - std::to_integer<int>(source[i]), 2);
                    ++count;
                }
                // PSNR = 10 log10(255² / MSE); for example, an MSE of 65 gives about 30 dB.
                out.psnr = 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
            }
        } else {
            // Counts two bytes a sample, so the expected total assumes a single 16-bit channel.
            out.audio_samples += packet->size / 2;
        }
        av_packet_unref(packet.get());
    }
    avformat_close_input(&format);
    return out;
}

}

struct MovCase {
    const char* name;
    MovCodec codec;
    const char* codec_name;
    double min_psnr;
};

class MovWriterCodecs : public ::testing::TestWithParam<MovCase> { };

TEST_P(MovWriterCodecs, EveryFrameAKeyFrameAtTheExactRateWithTheBeepAsPcm)
{
    auto const& c = GetParam();
    auto path = temp_file(c.name);
    auto writer = MovWriter::open({ .codec = c.codec, .width = width, .height = height, .fps_num = 25, .fps_den = 1, .audio = true, .path = path });
    ASSERT_TRUE(writer) << writer.error();
    for (int k = 0; k < frames; ++k) {
        auto done = (*writer)->encode(picture(k), k, true);
        ASSERT_TRUE(done) << done.error();
    }
    // 10 frames at 25 fps is 0.4 s, so the beep is 48 000 × 10 / 25 = 19 200 samples.
    std::vector<float> beep(48000 * frames / 25, 0.25f);
    auto audio = (*writer)->encode_audio(std::as_bytes(std::span(beep)));
    ASSERT_TRUE(audio) << audio.error();
    auto finished = (*writer)->flush();
    ASSERT_TRUE(finished) << finished.error();
    // Destroying the writer closes the file before read_back opens it.
    writer->reset();

    auto read = read_back(path);
    EXPECT_EQ(read.codec, c.codec_name);
    EXPECT_EQ(read.rate.num, 25);
    EXPECT_EQ(read.rate.den, 1);
    EXPECT_EQ(read.packets, frames);
    EXPECT_EQ(read.keys, frames);
    EXPECT_EQ(read.audio_codec, "pcm_s16le");
    EXPECT_EQ(read.audio_rate, 48000);
    EXPECT_EQ(read.audio_samples, 48000 * frames / 25);
    EXPECT_GE(read.psnr, c.min_psnr) << "frame 0 against its source";
    std::filesystem::remove(path);
}

// Test names join the codec name and the index, because HAP and HAP Q share the name "hap". ProRes
// must reach 45 dB and both HAP forms 30 dB.
INSTANTIATE_TEST_SUITE_P(Formats, MovWriterCodecs,
    ::testing::Values(MovCase { "hap.mov", MovCodec::Hap, "hap", 30 }, MovCase { "hapq.mov", MovCodec::HapQ, "hap", 30 },
        MovCase { "prores.mov", MovCodec::ProResHq, "prores", 45 }),
    [](auto const& info) { return std::string(info.param.codec_name) + std::to_string(info.index); });

TEST(MovWriter, RefusesSizesTheCodecCannotTake)
{
    EXPECT_EQ(mov_size_problem(MovCodec::Hap, 1922, 1080), "HAP needs a width and height that are multiples of 4; 1922 × 1080 is not.");
    EXPECT_EQ(mov_size_problem(MovCodec::HapQ, 1920, 1082), "HAP needs a width and height that are multiples of 4; 1920 × 1082 is not.");
    EXPECT_EQ(mov_size_problem(MovCodec::ProResHq, 1921, 1080), "ProRes needs an even width and height; 1921 × 1080 is not.");
    EXPECT_EQ(mov_size_problem(MovCodec::ProResHq, 1922, 1080), std::nullopt);
    EXPECT_EQ(mov_size_problem(MovCodec::Hap, 7680, 2160), std::nullopt);
    // 66 is even but not a multiple of 4, so open must refuse and leave no file behind.
    auto refused = MovWriter::open({ .codec = MovCodec::Hap, .width = 66, .height = 48, .fps_num = 25, .fps_den = 1, .audio = false, .path = temp_file("odd.mov") });
    ASSERT_FALSE(refused);
    EXPECT_FALSE(std::filesystem::exists(temp_file("odd.mov"))) << "no file for a refused size";
}
