// The NDI commands through dispatch, against the fake NDI runtime: checks
// that the named arguments, the id header and the body reach the runtime in
// the right places.

#include "dispatch.hpp"
#include "fake_runtime_probe.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace barsmith;

namespace {

// Turns a reply into one string for comparison: the JSON encoding on success, the error text on
// failure.
std::string reply_text(const Reply& reply)
{
    return reply ? json::encode(*reply) : reply.error();
}

// Each call builds a fresh CommandEnv. The test relies on a started sender still being found by
// later calls made with a different env.
Reply named(std::string_view command, std::string_view args)
{
    CommandEnv env;
    return dispatch(CommandRequest { command, *json::parse(args), {} }, env);
}

// Sends the frame as a raw body with the sender id in a header, the way ndi_frame is called.
Reply frame(std::string_view id, std::span<const std::byte> body)
{
    CommandEnv env;
    return dispatch(CommandRequest { "ndi_frame", body, { { "id", std::string(id) } } }, env);
}

TEST(NdiCommands, ArgumentsReachTheRuntimeInTheirPlaces)
{
    // Points the runtime loader at the fake library's folder before any command loads it, after
    // clearing what an earlier test set.
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", fake_ndi::good_folder);
    EXPECT_EQ(reply_text(named("ndi_status", "{}")), R"("ok")");

    EXPECT_EQ(reply_text(named("ndi_start", R"({"id":"scr-1-2","name":"BARSMITH - OUT S/L","width":4,"height":2,"fpsN":30000,"fpsD":1001})")), "null");
    // A 4x2 frame of 4-byte pixels needs 4*2*4 = 32 bytes. So 31 bytes are refused as short, while
    // 33 are accepted and only the first 32 reach the runtime, as frame_bytes shows.
    std::vector<std::byte> pixels(33);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::byte(i * 7);
    EXPECT_EQ(reply_text(frame("scr-1-2", std::span(pixels).first(31))), "short frame");
    EXPECT_EQ(reply_text(frame("scr-1-2", pixels)), "null");
    EXPECT_EQ(reply_text(frame("scr-9", pixels)), "unknown NDI sender");
    // The name's embedded NUL is refused with its position, 3, before any sender is created. That
    // is why the runtime records only one Create.
    EXPECT_EQ(reply_text(named("ndi_start", R"({"id":"out-1","name":"abc\u0000def","width":4,"height":2,"fpsN":25,"fpsD":0})")),
        "nul byte found in provided data at position: 3");
    EXPECT_EQ(reply_text(named("ndi_stop", R"({"id":"scr-1-2"})")), "null");
    EXPECT_EQ(reply_text(frame("scr-1-2", pixels)), "unknown NDI sender");

    // Only three events appear: the refused frames, the unknown id and the NUL-named start never
    // reach the runtime.
    auto probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
    ASSERT_TRUE(probe);
    auto events = probe->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, FakeNdiEventKind::Create);
    EXPECT_STREQ(events[0].name, "BARSMITH - OUT S/L");
    EXPECT_EQ(events[1].kind, FakeNdiEventKind::Send);
    EXPECT_EQ(events[1].frame.x_resolution, 4);
    EXPECT_EQ(events[1].frame.y_resolution, 2);
    EXPECT_EQ(events[1].frame.frame_rate_n, 30000);
    EXPECT_EQ(events[1].frame.frame_rate_d, 1001);
    // Dispatch hands the request body on in place, without a copy.
    EXPECT_EQ(static_cast<const void*>(events[1].frame.data), static_cast<const void*>(pixels.data()));
    EXPECT_EQ(events[1].frame_bytes, 32u);
    // The digest over the first 32 bytes shows the content matches as well as the pointer.
    EXPECT_EQ(events[1].frame_digest, fake_ndi_digest(reinterpret_cast<const std::uint8_t*>(pixels.data()), 32));
    EXPECT_EQ(events[2].kind, FakeNdiEventKind::Destroy);
    EXPECT_EQ(events[2].instance, events[0].instance);
}

// Through the bridge as the shell calls it: a frame is answered once its
// sender is done with it, from the sender's thread, and the body must live
// until then; refusals are answered at once.
TEST(NdiCommands, FramesAreAnsweredWhenTheirSenderIsDoneWithThem)
{
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", fake_ndi::good_folder);
    EXPECT_EQ(reply_text(named("ndi_start", R"({"id":"out-1","name":"A","width":4,"height":2,"fpsN":50,"fpsD":1})")), "null");
    auto probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
    ASSERT_TRUE(probe);

    std::mutex mutex;
    std::condition_variable changed;
    // One slot per call, filled by whichever thread answers it. Every access holds the mutex, and
    // each fill signals the condition variable.
    std::vector<std::optional<BridgeReply>> replies(5);
    const std::vector<std::byte> pixels(32, std::byte { 9 });
    CommandEnv env;
    const auto call = [&](std::size_t index, std::string_view headers, std::span<const std::byte> body) {
        handle_bridge_call({ "ndi_frame", headers, true, body }, env, [&, index](BridgeReply reply) {
            std::lock_guard lock(mutex);
            replies[index] = std::move(reply);
            changed.notify_all();
        });
    };
    const auto reply_of = [&](std::size_t index) -> std::optional<std::pair<bool, std::string>> {
        std::lock_guard lock(mutex);
        if (!replies[index])
            return std::nullopt;
        return std::pair { replies[index]->ok, replies[index]->body };
    };
    using Seen = std::optional<std::pair<bool, std::string>>;

    // Holding sends keeps frame 0 inside the runtime, so the frames that follow must queue behind
    // it.
    probe->hold_sends(true);
    const std::string id = "%7B%22id%22%3A%22out-1%22%7D"; // {"id":"out-1"}
    call(0, id, pixels);
    // Polls until the fake reports a held send, so frames 1 to 3 are known to arrive while frame 0
    // is still in the runtime.
    while (probe->counters().sends_held == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Two frames wait behind the send; a third pushes out the oldest.
    call(1, id, pixels);
    call(2, id, pixels);
    call(3, id, pixels);
    call(4, "%7B%22id%22%3A%22out-9%22%7D", pixels);
    EXPECT_EQ(reply_of(0), Seen()) << "answered before the runtime took it";
    // Frame 1 was the oldest waiting when frame 3 arrived, so it is answered at once as skipped.
    // Frames 2 and 3 stay queued unanswered, and the unknown id fails immediately.
    EXPECT_EQ(reply_of(1), Seen(std::pair { true, std::string(R"("skipped")") }));
    EXPECT_EQ(reply_of(2), Seen());
    EXPECT_EQ(reply_of(3), Seen());
    EXPECT_EQ(reply_of(4), Seen(std::pair { false, std::string("unknown NDI sender") }));
    probe->hold_sends(false);
    {
        std::unique_lock lock(mutex);
        // Releasing the hold lets the sender drain the queue. The ten-second wait makes a lost
        // reply fail the test instead of hanging it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return replies[0] && replies[2] && replies[3]; }));
    }
    for (std::size_t sent : { 0u, 2u, 3u })
        EXPECT_EQ(reply_of(sent), Seen(std::pair { true, std::string("null") })) << "frame " << sent;
    EXPECT_EQ(reply_text(named("ndi_stop", R"({"id":"out-1"})")), "null");
}

}
