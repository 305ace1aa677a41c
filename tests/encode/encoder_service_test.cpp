/*
 * Checks that EncoderService runs open, encode and flush off the caller's thread and reports each
 * result through a callback. Sessions are named by the id that open returns. Reported turns a
 * callback into a future that holds the value and the thread it ran on, so each test blocks until
 * the callback fires. A failed frame leaves its session failing on later calls. close and
 * close_all remove sessions and report how many they ended.
 */
#include "encoder_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace barsmith::encode;

namespace {

// There is one promise, so the callback may run only once; a second set_value throws
// std::future_error. The lambda captures this, so the object must outlive the call.
template <typename T>
struct Reported {
    std::promise<std::pair<T, std::thread::id>> promise;
    std::future<std::pair<T, std::thread::id>> future = promise.get_future();
    auto callback()
    {
        return [this](T value) { promise.set_value({ std::move(value), std::this_thread::get_id() }); };
    }
    std::pair<T, std::thread::id> get() { return future.get(); }
};

// A 64 × 64 frame at 25 fps keeps each encode quick; level 40 is level 4 in the numbering
// high_profile_level returns.
const H264Settings small { .width = 64, .height = 64, .fps_num = 25, .fps_den = 1, .bitrate = 10'000'000, .level = 40 };

// Returns an empty id after recording a failure, so later calls fail on that id instead of the
// test stopping here.
std::string open_video(EncoderService& service, const H264Settings& settings = small)
{
    Reported<std::expected<Opened, std::string>> opened;
    service.open_video(settings, opened.callback());
    auto [result, thread] = opened.get();
    EXPECT_TRUE(result) << result.error();
    EXPECT_NE(thread, std::this_thread::get_id()) << "opened on the caller's thread";
    return result ? result->id : std::string();
}

}

TEST(EncoderService, EncodesOnItsOwnThreadAndFlushesTheRest)
{
    EncoderService service;
    auto id = open_video(service);
    // One 64 × 64 RGBA frame, 4 bytes a pixel, all mid-grey; only frame 0 asks for a key frame.
    std::vector<std::byte> frame(64 * 64 * 4, std::byte { 128 });
    std::size_t chunks = 0;
    for (int k = 0; k < 10; ++k) {
        Reported<std::expected<Chunks, std::string>> encoded;
        service.encode(id, frame, k, k == 0, encoded.callback());
        auto [result, thread] = encoded.get();
        ASSERT_TRUE(result) << result.error();
        EXPECT_NE(thread, std::this_thread::get_id());
        chunks += result->size();
    }
    Reported<std::expected<Chunks, std::string>> flushed;
    service.flush(id, flushed.callback());
    auto [rest, thread] = flushed.get();
    ASSERT_TRUE(rest) << rest.error();
    // Ten frames in must give ten chunks out across encode and flush together, however many the
    // encoder holds back until flush.
    EXPECT_EQ(chunks + rest->size(), 10u);
    EXPECT_TRUE(service.close(id));
    // A second close of the same id returns false.
    EXPECT_FALSE(service.close(id));
    EXPECT_EQ(service.open_sessions(), 0u);
}

TEST(EncoderService, ErrorsReachTheCaller)
{
    EncoderService service;
    // An unknown session fails at once.
    Reported<std::expected<Chunks, std::string>> unknown;
    service.encode("enc-999", {}, 0, true, unknown.callback());
    auto [none, where] = unknown.get();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "unknown encoder enc-999");

    // An encoder that cannot open says why, and its session stays refused.
    Reported<std::expected<Opened, std::string>> odd;
    auto bad = small;
    // 63 is odd, which the H.264 encoder refuses.
    bad.width = 63;
    service.open_video(bad, odd.callback());
    auto [refused, thread] = odd.get();
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("even frame size"), std::string::npos) << refused.error();

    // A wrong-sized frame fails that frame and every later call of the session.
    auto id = open_video(service);
    Reported<std::expected<Chunks, std::string>> wrong, after;
    std::vector<std::byte> short_frame(100);
    service.encode(id, short_frame, 0, true, wrong.callback());
    ASSERT_FALSE(wrong.get().first);
    service.flush(id, after.callback());
    auto flushed = after.get().first;
    ASSERT_FALSE(flushed);
    EXPECT_NE(flushed.error().find("100 bytes"), std::string::npos) << flushed.error();
    // Two sessions remain: the one whose open was refused and the one broken by the short frame.
    EXPECT_EQ(service.close_all(), 2u);
}
