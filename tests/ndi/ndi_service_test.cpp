// The four commands against the fake runtime, as the runtime sees them.

#include "fake_runtime_probe.hpp"
#include "ndi_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>

#include <unistd.h>

namespace {

using namespace barsmith::ndi;
using namespace std::string_view_literals;
using fake_ndi::reply_text;

// The i*7+1 pattern (taken modulo 256) varies from byte to byte, so a digest catches an offset or
// truncated copy.
std::vector<std::byte> pixels(std::size_t length)
{
    std::vector<std::byte> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::byte>(i * 7 + 1);
    return bytes;
}

class NdiService : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_ndi::clear_environment();
        fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
        // Loads the good fake runtime before the probe attaches to it, so the probe sees every
        // later call.
        ASSERT_EQ(ndi_status(), "ok");
        m_probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
        ASSERT_TRUE(m_probe);
    }

    void TearDown() override
    {
        // Skips the checks when SetUp failed before a probe was attached.
        if (!m_probe)
            return;
        const FakeNdiCounters counters = m_probe->counters();
        EXPECT_EQ(counters.bad_instance_uses, 0u) << "a send or destroy reached a dead instance";
        EXPECT_EQ(counters.overlapping_calls, 0u);
    }

    std::vector<FakeNdiEvent> events() const { return m_probe->events(); }

    // Events as "create 1 <name>", "destroy 1", "send 1".
    std::vector<std::string> event_trace() const
    {
        std::vector<std::string> trace;
        for (const FakeNdiEvent& event : events()) {
            const std::string instance = std::to_string(event.instance);
            if (event.kind == FakeNdiEventKind::Create)
                trace.push_back("create " + instance + " " + event.name);
            else if (event.kind == FakeNdiEventKind::Destroy)
                trace.push_back("destroy " + instance);
            else
                trace.push_back("send " + instance);
        }
        return trace;
    }

    std::optional<FakeNdiEvent> last_send() const
    {
        // Scans from the end, so the most recent send wins.
        const auto all = events();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->kind == FakeNdiEventKind::Send)
                return *it;
        return std::nullopt;
    }

    std::optional<fake_ndi::Probe> m_probe;
};

TEST_F(NdiService, SendCreateDescriptorAsTheRuntimeSeesIt)
{
    // The name carries two non-ASCII bytes and a slash. The runtime must receive it unchanged and
    // untruncated, with null groups and both clocking flags off.
    const std::string name = "BARSMITH - OUTPUT 1 S/L \xc3\xa9";
    ASSERT_EQ(reply_text(ndi_start("out-1", name, 1920, 1080, 30, 1)), "null");
    const auto all = events();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, FakeNdiEventKind::Create);
    EXPECT_EQ(std::string(all[0].name), name);
    EXPECT_FALSE(all[0].name_truncated);
    EXPECT_TRUE(all[0].groups_null);
    EXPECT_FALSE(all[0].clock_video);
    EXPECT_FALSE(all[0].clock_audio);
}

TEST_F(NdiService, FrameDescriptorAsTheRuntimeSeesIt)
{
    // The rate 30000/1001 must pass through to the frame untouched.
    ASSERT_EQ(reply_text(ndi_start("scr-1-2", "BARSMITH - OUTPUT 1 S/L", 4, 2, 30000, 1001)), "null");
    const std::vector<std::byte> body = pixels(32);
    ASSERT_EQ(reply_text(ndi_frame("scr-1-2", body)), "null");

    const auto send = last_send();
    ASSERT_TRUE(send);
    const NdiVideoFrameV2& frame = send->frame;
    EXPECT_EQ(send->instance, 1u);
    EXPECT_EQ(frame.x_resolution, 4);
    EXPECT_EQ(frame.y_resolution, 2);
    EXPECT_EQ(std::memcmp(&frame.fourcc, "RGBA", 4), 0);
    EXPECT_EQ(frame.frame_rate_n, 30000);
    EXPECT_EQ(frame.frame_rate_d, 1001);
    EXPECT_EQ(frame.picture_aspect_ratio, 0.0f);
    EXPECT_EQ(frame.frame_format_type, 1);
    EXPECT_EQ(frame.timecode, INT64_MAX);
    // 16 is 4 pixels × 4 bytes, one RGBA row.
    EXPECT_EQ(frame.line_stride_in_bytes, 16);
    EXPECT_EQ(frame.metadata, nullptr);
    EXPECT_EQ(frame.timestamp, 0);
    // Handed over in place: the runtime reads the request body itself.
    EXPECT_EQ(static_cast<const void*>(frame.data), static_cast<const void*>(body.data()));
    EXPECT_EQ(send->frame_bytes, 32u);
    EXPECT_EQ(send->frame_digest, fake_ndi_digest(reinterpret_cast<const std::uint8_t*>(body.data()), 32));
}

TEST_F(NdiService, FrameTimecodeComesFromItsHeaderOrIsLeftToTheRuntime)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "BARSMITH - OUTPUT 1", 1, 1, 60000, 1001)), "null");
    const std::vector<std::byte> body = pixels(4);
    struct Case {
        std::optional<std::string_view> header;
        std::string_view reply;
        std::int64_t sent; // checked when the frame was taken
    };
    // A header must parse whole as a signed 64-bit integer. The hour at 59.94 is 3600 × 1001/1000
    // = 3603.6 s, which is 36036000000 in the 100 ns units this value implies. Twenty nines exceed
    // INT64_MAX, about 9.22e18, so that header is rejected.
    const Case cases[] = {
        { std::nullopt, "null", INT64_MAX },
        { "0", "null", 0 },
        { "36036000000", "null", 36036000000 }, // 01:00:00;00 at 59.94: 3600 × 1001/1000 s
        { "-1", "null", -1 },
        { "", "bad timecode header", 0 },
        { "12.5", "bad timecode header", 0 },
        { "1e9", "bad timecode header", 0 },
        { "99999999999999999999", "bad timecode header", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header.value_or("(none)")));
        const std::size_t before = events().size();
        EXPECT_EQ(reply_text(ndi_frame("out-1", body, c.header)), c.reply);
        if (c.reply != "null") {
            // A rejected header must not reach the runtime at all.
            EXPECT_EQ(events().size(), before);
            continue;
        }
        const auto send = last_send();
        ASSERT_TRUE(send);
        EXPECT_EQ(send->frame.timecode, c.sent);
    }
}

TEST_F(NdiService, FrameRateComesFromStartWithZeroDenominatorAsOne)
{
    struct Case {
        std::uint32_t fps_n, fps_d;
        std::int32_t sent_n, sent_d;
    };
    // A zero denominator is sent as 1, so 30/0 goes out as 30/1 and 0/0 as 0/1.
    const Case cases[] = { { 30, 0, 30, 1 }, { 0, 0, 0, 1 }, { 60000, 1001, 60000, 1001 }, { 25, 1, 25, 1 } };
    const std::vector<std::byte> body = pixels(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps_n) + "/" + std::to_string(c.fps_d));
        ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, c.fps_n, c.fps_d)), "null");
        ASSERT_EQ(reply_text(ndi_frame("out-1", body)), "null");
        const auto send = last_send();
        ASSERT_TRUE(send);
        EXPECT_EQ(send->frame.frame_rate_n, c.sent_n);
        EXPECT_EQ(send->frame.frame_rate_d, c.sent_d);
    }
}

TEST_F(NdiService, FrameLengthAgainstStartedSize)
{
    struct Case {
        std::uint32_t width, height;
        std::size_t body_length;
        std::string_view reply;
    };
    // A body needs width × height × 4 bytes. Because 0x0 needs none, an empty body is accepted
    // there. If 65536² × 4 were computed in 32 bits it would wrap to 0, and an empty body would
    // look long enough.
    const Case cases[] = {
        { 4, 2, 31, "short frame" },
        { 4, 2, 32, "null" },
        { 4, 2, 33, "null" }, // bytes past the frame are ignored
        { 4, 2, 64, "null" },
        { 4, 2, 0, "short frame" },
        { 1, 1, 3, "short frame" },
        { 0, 0, 0, "null" },
        // 65536 × 65536 × 4 = 2^34: the size must not be computed in 32 bits.
        { 65536, 65536, 0, "short frame" },
        // 2^31 × 2^31 × 4 = 2^64 wraps even in 64 bits.
        { 1u << 31, 1u << 31, 0, "short frame" },
        { UINT32_MAX, UINT32_MAX, 16, "short frame" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.body_length)
            + " bytes");
        ASSERT_EQ(reply_text(ndi_start("out-1", "A", c.width, c.height, 30, 1)), "null");
        const std::size_t sends_before = m_probe->counters().sends;
        const std::vector<std::byte> body = pixels(c.body_length);
        EXPECT_EQ(reply_text(ndi_frame("out-1", body)), c.reply);
        // Only accepted frames may reach the runtime's send.
        EXPECT_EQ(m_probe->counters().sends, sends_before + (c.reply == "null" ? 1 : 0));
    }
}

TEST_F(NdiService, LongerBodySendsOnlyTheFrameBytes)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 4, 2, 30, 1)), "null");
    // 40 bytes against a 4x2 frame of 32, so 8 trailing bytes must not be sent.
    const std::vector<std::byte> body = pixels(40);
    ASSERT_EQ(reply_text(ndi_frame("out-1", body)), "null");
    const auto send = last_send();
    ASSERT_TRUE(send);
    EXPECT_EQ(send->frame_bytes, 32u);
    EXPECT_EQ(send->frame_digest, fake_ndi_digest(reinterpret_cast<const std::uint8_t*>(body.data()), 32));
}

TEST_F(NdiService, FrameRejectionsInCheckOrder)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    // Start accepts this non-ASCII id; the frame case below shows that frame still refuses it.
    ASSERT_EQ(reply_text(ndi_start("out-\xc3\xbc", "B", 1, 1, 30, 1)), "null");
    const std::vector<std::byte> body = pixels(4);
    struct Case {
        const char* label;
        std::optional<std::string_view> id;
        std::optional<std::span<const std::byte>> body;
        std::string_view reply;
    };
    // Read top to bottom, the order is: the id is checked for presence and then for control, DEL
    // or non-ASCII bytes; then the body must be raw; only then is the sender looked up, comparing
    // ids byte for byte.
    const Case cases[] = {
        { "no id, JSON body", std::nullopt, std::nullopt, "missing id header" },
        { "no id, raw body", std::nullopt, body, "missing id header" },
        { "control character", "out-1\n"sv, body, "missing id header" },
        { "DEL", "out-1\x7f"sv, body, "missing id header" },
        // Started fine, but such an id can never travel as a header value.
        { "non-ASCII id", "out-\xc3\xbc"sv, body, "missing id header" },
        { "JSON body", "out-1"sv, std::nullopt, "expected raw frame body" },
        { "never started", "out-2"sv, body, "unknown NDI sender" },
        { "compared byte for byte", "OUT-1"sv, body, "unknown NDI sender" },
        { "trailing space", "out-1 "sv, body, "unknown NDI sender" },
        { "empty id", ""sv, body, "unknown NDI sender" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(reply_text(ndi_frame(c.id, c.body)), c.reply) << c.label;
    // No rejection may reach the runtime.
    EXPECT_EQ(m_probe->counters().sends, 0u);
}

TEST_F(NdiService, TabIsAllowedInIds)
{
    ASSERT_EQ(reply_text(ndi_start("out-\t1", "A", 1, 1, 30, 1)), "null");
    EXPECT_EQ(reply_text(ndi_frame("out-\t1", pixels(4))), "null");
}

TEST_F(NdiService, StartAgainDestroysTheFirstBeforeCreatingTheSecond)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    // Restarting the same id must destroy instance 1 before instance 2 is created, as the trace
    // checks.
    ASSERT_EQ(reply_text(ndi_start("out-1", "B", 2, 1, 50, 1)), "null");
    ASSERT_EQ(reply_text(ndi_frame("out-1", pixels(8))), "null");
    EXPECT_EQ(event_trace(), (std::vector<std::string> { "create 1 A", "destroy 1", "create 2 B", "send 2" }));
    // The frame goes out at the second start's size and rate.
    EXPECT_EQ(last_send()->frame.x_resolution, 2);
    EXPECT_EQ(last_send()->frame.frame_rate_n, 50);
}

TEST_F(NdiService, NulInNameReportsItsByteIndexAndLeavesNoSender)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "abc\0def"sv, "3" },
        { "\0"sv, "0" },
        { "\xc3\xa9\0x"sv, "2" }, // counted in UTF-8 bytes
        { "ab\0c\0"sv, "2" },     // the first one
    };
    for (const auto& [name, position] : cases) {
        ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
        const std::size_t creates_before = m_probe->counters().creates;
        // The reply names the first NUL by its byte offset.
        EXPECT_EQ(reply_text(ndi_start("out-1", name, 1, 1, 30, 1)),
            "nul byte found in provided data at position: " + std::string(position));
        // The sender already registered under the id is gone, and no new one was made.
        EXPECT_EQ(m_probe->counters().creates, creates_before);
        EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "unknown NDI sender");
    }
    const FakeNdiCounters counters = m_probe->counters();
    // Every sender created here has been destroyed, so none leaked across the four cases.
    EXPECT_EQ(counters.destroys, counters.creates);
}

TEST_F(NdiService, FailedCreateLeavesNoSender)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    m_probe->set_create_fails(true);
    // The failed restart still destroyed the old sender, so the id is left unbound rather than
    // pointing at the old one.
    EXPECT_EQ(reply_text(ndi_start("out-1", "B", 1, 1, 30, 1)), "NDI send create failed");
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "unknown NDI sender");
    EXPECT_EQ(event_trace(), (std::vector<std::string> { "create 1 A", "destroy 1" }));

    m_probe->set_create_fails(false);
    EXPECT_EQ(reply_text(ndi_start("out-1", "C", 1, 1, 30, 1)), "null");
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "null");
}

TEST_F(NdiService, StopDestroysOnlyItsOwnSender)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    ASSERT_EQ(reply_text(ndi_start("scr-1-1", "B", 1, 1, 30, 1)), "null");
    ndi_stop("out-1");
    // Stopping an id twice, and stopping an id never started, both do nothing.
    ndi_stop("out-1");
    ndi_stop("never-started");
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "unknown NDI sender");
    EXPECT_EQ(reply_text(ndi_frame("scr-1-1", pixels(4))), "null");
    EXPECT_EQ(event_trace(), (std::vector<std::string> { "create 1 A", "create 2 B", "destroy 1", "send 2" }));
}

TEST_F(NdiService, StopAllDestroysEverySenderOnceAndLeavesNoneBehind)
{
    // The count returned is the number of senders destroyed; zero when none exist.
    EXPECT_EQ(ndi_stop_all(), 0u);
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    ASSERT_EQ(reply_text(ndi_start("scr-1-1", "B", 1, 1, 30, 1)), "null");
    EXPECT_EQ(ndi_stop_all(), 2u);
    EXPECT_EQ(ndi_stop_all(), 0u);
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "unknown NDI sender");
    // A page started afresh gets senders of its own under the same ids.
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 1, 1, 30, 1)), "null");
    ASSERT_EQ(reply_text(ndi_frame("out-1", pixels(4))), "null");
    auto trace = event_trace();
    // The two destroys from stop_all may come in either order, so they are sorted before
    // comparing.
    std::sort(trace.begin() + 2, trace.begin() + 4);
    EXPECT_EQ(trace, (std::vector<std::string> { "create 1 A", "create 2 B", "destroy 1", "destroy 2", "create 3 A", "send 3" }));
}

TEST_F(NdiService, EachSenderKeepsItsOwnSizeAndInstance)
{
    ASSERT_EQ(reply_text(ndi_start("out-1", "A", 2, 2, 30, 1)), "null");
    ASSERT_EQ(reply_text(ndi_start("out-2", "B", 3, 1, 60, 1)), "null");
    ASSERT_EQ(reply_text(ndi_frame("out-2", pixels(12))), "null");
    EXPECT_EQ(last_send()->instance, 2u);
    EXPECT_EQ(last_send()->frame.x_resolution, 3);
    // out-1 is 2x2 and needs 16 bytes, so 12 bytes is short for it even though 12 fits out-2.
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels(12))), "short frame");
    ASSERT_EQ(reply_text(ndi_frame("out-1", pixels(16))), "null");
    EXPECT_EQ(last_send()->instance, 1u);
    // 8 is out-1's own row: 2 pixels × 4 bytes.
    EXPECT_EQ(last_send()->frame.line_stride_in_bytes, 8);
}

// Another process (the desktop host under test) can follow the runtime only
// through the fake's trail file.
TEST(NdiFakeTrail, FollowsEveryCall)
{
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
    const std::string trail = ::testing::TempDir() + "barsmith-ndi-trail-" + std::to_string(::getpid());
    std::remove(trail.c_str());
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_TRAIL", trail);

    // The 0 denominator shows up in the trail as 30/1.
    ASSERT_EQ(reply_text(ndi_start("out-1", "BARSMITH - OUTPUT 1", 4, 2, 30, 0)), "null");
    const std::vector<std::byte> body = pixels(32);
    ASSERT_EQ(reply_text(ndi_frame("out-1", body)), "null");
    ndi_stop("out-1");

    // 16 hex digits plus the terminating NUL.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
        static_cast<unsigned long long>(fake_ndi_digest(reinterpret_cast<const std::uint8_t*>(body.data()), 32)));
    // "good" records the initialisation; each send line gives size, rate, stride and digest.
    EXPECT_EQ(fake_ndi::read_lines(trail),
        (std::vector<std::string> { "good", "create 1 BARSMITH - OUTPUT 1", "send 1 4x2 30/1 16 " + std::string(digest),
            "destroy 1" }));
    std::remove(trail.c_str());
}

} // namespace
