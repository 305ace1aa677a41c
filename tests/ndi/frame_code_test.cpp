// The host's frame code reader against pictures as a chain returns them.
#include "frame_code.hpp"
#include "frame_code_picture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace barsmith::ndi;
using namespace barsmith::ndi::testing;

// Both values are pinned to what the front end computes, so a change to the hashing on either side
// fails here. In the second call the 30 bits hold frame 4321 shifted above a 10-bit field carrying
// sender 523: 4321 << 10 = 4424704, | 523 = 4425227.
TEST(FrameCode, CheckValueAndSenderIdsMatchTheFrontEnd)
{
    // The values the front end's crc8 and frameCodeSenderId give.
    EXPECT_EQ(frame_code_crc8(0x31323334353637ull, 56), 120); // "1234567"
    EXPECT_EQ(frame_code_crc8((4321ull << 10) | 523, 30), 194);
    // 523 is also the sender that coded_image embeds in the parameterised test below, so that case
    // checks the id against this hash.
    EXPECT_EQ(frame_code_sender_id("out-1"), 523u);
    EXPECT_EQ(frame_code_sender_id("scr-1-2"), 285u);
    EXPECT_EQ(frame_code_sender_id("out-12"), 33u);
}

// One way a sent picture can come back. `scale` is the received size over the sent size, and `dx`
// is the horizontal shift in received pixels; both are used to predict where the code lands.
struct ChainCase {
    const char* name;
    std::uint32_t width, height;
    std::function<Image(const Image&)> chain;
    double scale;
    int dx;
};

class FrameCodeChain : public ::testing::TestWithParam<ChainCase> { };

TEST_P(FrameCodeChain, ReadsValueAndGeometry)
{
    const ChainCase& c = GetParam();
    // Each case starts from the same 1920x1080 picture carrying frame 4321 from sender 523, and
    // only the chain differs.
    const Image sent = coded_image(c.width, c.height, 4321, 523);
    const Image got = c.chain(sent);
    const std::optional<FrameCodeReading> reading = read_frame_code(got.view());
    ASSERT_TRUE(reading) << c.name;
    EXPECT_EQ(reading->frame, 4321u);
    EXPECT_EQ(reading->sender, 523u);
    // Cell and box are computed at the sent size and then scaled. For 720p the scale is 2/3, so a
    // cell of c pixels is expected at 2c/3, within 5%.
    const int cell = code_cell(c.width, c.height);
    const auto [x0, y0] = code_box(c.width, c.height);
    EXPECT_NEAR(reading->cell_x, cell * c.scale, 0.05 * cell * c.scale);
    // The shift is added after scaling, matching the combined case, where scaled() runs before
    // shifted(). The left edge must land within 0.35 px and the top within 0.6 px.
    EXPECT_NEAR(reading->left, x0 * c.scale + c.dx, 0.35);
    EXPECT_NEAR(reading->top, y0 * c.scale, 0.6);
}

// "limited" changes only the levels, not the geometry. The last case stacks scaling, a one-pixel
// shift and the level squeeze, in that order.
INSTANTIATE_TEST_SUITE_P(Chains, FrameCodeChain, ::testing::Values(ChainCase { "as sent", 1920, 1080, [](const Image& i) { return i; }, 1.0, 0 }, ChainCase { "720p", 1920, 1080, [](const Image& i) { return scaled(i, 1280, 720); }, 2.0 / 3, 0 }, ChainCase { "quarter", 1920, 1080, [](const Image& i) { return scaled(i, 480, 270); }, 0.25, 0 }, ChainCase { "shifted", 1920, 1080, [](const Image& i) { return shifted(i, 1, 0); }, 1.0, 1 }, ChainCase { "limited", 1920, 1080, [](const Image& i) { return squeezed_to_limited(i); }, 1.0, 0 }, ChainCase { "720p shifted limited", 1920, 1080, [](const Image& i) { return squeezed_to_limited(shifted(scaled(i, 1280, 720), 1, 0)); }, 2.0 / 3, 1 }),
    [](const ::testing::TestParamInfo<ChainCase>& info) {
        std::string name = info.param.name;
        // gtest test names accept only letters, digits and underscores, so spaces in the labels
        // become underscores.
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(FrameCode, ReadsUyvyAndBgraAndReportsLevels)
{
    // Only the BGRA half uses this limited-range picture. The UYVY buffer is built from the
    // full-range picture, so its white reads near 255 and black near 0, while BGRA gives 235 and
    // 16.
    const Image sent = squeezed_to_limited(coded_image(1280, 720, 77, 33));
    std::vector<std::uint8_t> uyvy = to_uyvy(coded_image(1280, 720, 77, 33));
    // UYVY carries two bytes per pixel, so a row is 1280 × 2 bytes; the BGRA view below uses 4.
    const PictureView uyvy_view { uyvy.data(), 1280, 720, 1280 * 2, PixelFormat::uyvy };
    std::optional<FrameCodeReading> reading = read_frame_code(uyvy_view);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->frame, 77u);
    EXPECT_NEAR(reading->white.g, 255, 2);
    EXPECT_NEAR(reading->black.g, 0, 2);

    Image bgra = sent;
    // Swapping bytes 0 and 2 of each pixel turns RGBA into BGRA in place.
    for (std::size_t i = 0; i < bgra.rgba.size(); i += 4)
        std::swap(bgra.rgba[i], bgra.rgba[i + 2]);
    const PictureView bgra_view { bgra.rgba.data(), 1280, 720, 1280 * 4, PixelFormat::bgra };
    reading = read_frame_code(bgra_view);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->sender, 33u);
    EXPECT_NEAR(reading->white.r, 235, 1);
    EXPECT_NEAR(reading->black.b, 16, 1);
}

TEST(FrameCode, FindsNoneWithoutACodeAndStartsAtTheRowGiven)
{
    Image plain = coded_image(640, 360, 1, 1);
    const auto [x0, y0] = code_box(640, 360);
    // Zeroing the green byte of every pixel from the code box's top row to the bottom wipes the
    // code, so the reader must report nothing.
    for (std::uint32_t y = std::uint32_t(y0); y < 360; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            plain.rgba[(std::size_t(y) * 640 + x) * 4 + 1] = 0;
    EXPECT_FALSE(read_frame_code(plain.view()));
    const Image coded = coded_image(640, 360, 9, 2);
    const auto first = read_frame_code(coded.view());
    ASSERT_TRUE(first);
    // Starting the search at the row the first reading reported must find the code on that same
    // row.
    const auto again = read_frame_code(coded.view(), first->row);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->row, first->row);
}
