// Request bodies read on the reader's thread: whole, in order, answered on
// the main context, which stays free while a slow body trickles in.

#include "shell/body_reader.hpp"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

using barsmith::shell::Body;
using barsmith::shell::BodyReader;

namespace {

// Each byte depends on both its position and the seed, so a body handed to the wrong callback,
// reordered, cut short or grown would fail the comparison. With seed 1 the first bytes are 1, 132,
// 7 (263 & 0xff).
std::vector<std::byte> pattern(size_t size, unsigned seed)
{
    std::vector<std::byte> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = std::byte((i * 131 + seed) & 0xff);
    return bytes;
}

GInputStream* memory_stream(const std::vector<std::byte>& bytes)
{
    // The stream gets its own copy of the bytes from g_memdup2 and frees it with g_free, so the
    // caller's vector may go away at once. The caller holds the single reference returned.
    return g_memory_input_stream_new_from_data(g_memdup2(bytes.data(), bytes.size()), static_cast<gssize>(bytes.size()), g_free);
}

// Runs the context until `done` holds or five seconds pass.
template <typename Predicate>
bool iterate_until(GMainContext* context, Predicate done)
{
    // Each pass dispatches at most one ready source without blocking, then sleeps briefly so
    // results posted from the reader's thread can arrive. The final check reports whether the
    // predicate held, so a timeout returns false instead of hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(context, FALSE), std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// A fresh context is pushed as the thread default so each test has its own loop, and sources
// queued in one test never run in another. TearDown pops it before dropping the reference.
struct Fixture : ::testing::Test {
    GMainContext* context = g_main_context_new();
    void SetUp() override { g_main_context_push_thread_default(context); }
    void TearDown() override
    {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
};

using BodyReaderTest = Fixture;

TEST_F(BodyReaderTest, BodiesArriveWholeAndInTheOrderGivenWhateverTheAnnouncedLength)
{
    struct Case {
        size_t size;
        size_t hint;
        bool null_stream;
    };
    // All cases go to one reader, so the large body queued first must still be answered before the
    // small ones queued after it.
    const std::vector<Case> cases {
        { 1920 * 1080 * 4, 1920 * 1080 * 4, false }, // a frame, announced exactly
        { 0, 0, true },                              // no body at all
        { 100000, 10, false },                       // announced too short: grows
        { 10, 100000, false },                       // announced too long: trimmed
        { 70000, 0, false },                         // not announced
        { 0, 0, false },                             // empty body
        { 1920 * 1080 * 4, 0, false },
    };
    BodyReader reader(context);
    std::vector<std::pair<size_t, Body>> results;
    for (size_t i = 0; i < cases.size(); ++i) {
        // A null stream is accepted and answered with an empty body, which is why that case
        // compares against pattern(0).
        GInputStream* stream = cases[i].null_stream ? nullptr : memory_stream(pattern(cases[i].size, unsigned(i)));
        reader.read(stream, cases[i].hint, [&results, i](Body body) { results.emplace_back(i, std::move(body)); });
        // The test drops its reference straight after read, so the reader has to keep the stream
        // alive itself until it is done.
        if (stream)
            g_object_unref(stream);
    }
    // Results are delivered only through the context, so nothing arrives unless it is iterated
    // here.
    ASSERT_TRUE(iterate_until(context, [&] { return results.size() == cases.size(); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Checks delivery order: the i-th result must come from the i-th read.
        EXPECT_EQ(results[i].first, i);
        ASSERT_TRUE(results[i].second.has_value()) << results[i].second.error();
        // Comparing against a freshly generated pattern catches both a body that should grow past
        // a short hint and one that should stop short of a long hint.
        EXPECT_TRUE(*results[i].second == pattern(cases[i].size, unsigned(i)));
    }
}

TEST_F(BodyReaderTest, TheMainContextRunsWhileABodyIsStillComing)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // TRUE makes the stream close the read end when it goes. A read on it blocks until the write
    // end is written to or closed.
    GInputStream* stream = g_unix_input_stream_new(pipe_ends[0], TRUE);
    BodyReader reader(context);
    std::optional<Body> result;
    reader.read(stream, 8, [&](Body body) { result = std::move(body); });
    g_object_unref(stream);

    // The reader is blocked on the pipe; the main context must still answer.
    int ticks = 0;
    // A 1 ms timeout that counts its ticks shows the context keeps dispatching while the reader's
    // thread is blocked on the pipe.
    GSource* tick = g_timeout_source_new(1);
    g_source_set_callback(
        tick, [](gpointer count) -> gboolean { ++*static_cast<int*>(count); return G_SOURCE_CONTINUE; }, &ticks, nullptr);
    g_source_attach(tick, context);
    EXPECT_TRUE(iterate_until(context, [&] { return ticks >= 20; }));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(reader.idle()); // a small body now would overtake this one

    ASSERT_EQ(write(pipe_ends[1], "12345678", 8), 8);
    // Closing the write end gives end of file, so with a hint of 8 and 8 bytes written the body
    // completes.
    close(pipe_ends[1]);
    ASSERT_TRUE(iterate_until(context, [&] { return result.has_value(); }));
    g_source_destroy(tick);
    g_source_unref(tick);
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(reader.idle());
    EXPECT_EQ(std::memcmp(result->value().data(), "12345678", 8), 0);
    EXPECT_EQ(result->value().size(), 8u);
}

TEST_F(BodyReaderTest, AFailedReadGivesItsMessageAndTheStreamIsReleasedOnTheMainThread)
{
    GInputStream* stream = memory_stream(pattern(100, 1));
    // Closing the stream first makes every read on it fail, which takes the reader down its error
    // path.
    ASSERT_TRUE(g_input_stream_close(stream, nullptr, nullptr));
    GThread* released_on = nullptr;
    // The weak reference records which thread finalises the stream, compared below with the test's
    // own thread.
    g_object_weak_ref(
        G_OBJECT(stream), [](gpointer where, GObject*) { *static_cast<GThread**>(where) = g_thread_self(); }, &released_on);
    BodyReader reader(context);
    std::optional<Body> result;
    reader.read(stream, 100, [&](Body body) { result = std::move(body); });
    // After this unref, the reader's reference is the last one, so its release decides where
    // finalisation happens.
    g_object_unref(stream);
    ASSERT_TRUE(iterate_until(context, [&] { return result.has_value(); }));
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(result->error().starts_with("cannot read the request body: ")) << result->error();
    EXPECT_EQ(released_on, g_thread_self());
}

TEST_F(BodyReaderTest, ResultsStillOnTheirWayWhenTheReaderGoesAreDropped)
{
    bool called = false;
    {
        BodyReader reader(context);
        GInputStream* stream = memory_stream(pattern(1000, 2));
        // A hint of 0 means no length was announced.
        reader.read(stream, 0, [&](Body) { called = true; });
        g_object_unref(stream);
    } // waits for the read; its result is queued on the context
    for (int i = 0; i < 50; ++i)
        g_main_context_iteration(context, FALSE);
    // Iterating dispatches whatever the reader queued before it went. The callback must not run,
    // because the reader that took it no longer exists.
    EXPECT_FALSE(called);
}

}
