/*
 * Drives the encoder commands through dispatch against a real encode::EncoderService. encoder_open
 * returns an id and codec details, encoder_input sends raw frames with id, index and key in
 * headers, encoder_flush drains what remains, and encoder_close ends the session. Host wires the
 * service into a CommandEnv and builds both JSON-argument and raw-body requests. The MOV test adds
 * a temp-dir function and a fake save dialog, because that output is written to a file by the host
 * and moved when the user saves.
 */
#include "dispatch.hpp"
#include "encoder_service.hpp"
#include "fake_save_dialog.hpp"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace barsmith;

namespace {

struct Host {
    encode::EncoderService encoders;
    CommandEnv env;
    // env points at this object's own encoders member, so the pointer is right only for this Host
    // object.
    Host() { env.encoders = &encoders; }

    Reply call(std::string_view command, std::string_view args_json)
    {
        auto args = json::parse(args_json);
        EXPECT_TRUE(args) << args_json;
        return dispatch(CommandRequest { command, *args, {} }, env);
    }

    Reply input(std::string_view id, std::span<const std::byte> bytes, int index, bool key)
    {
        CommandRequest request { "encoder_input", bytes, {} };
        // Frame details travel as text headers: index as decimal text and key as 1 or 0. The
        // pixels are the raw body.
        request.headers = { { "id", std::string(id) }, { "index", std::to_string(index) }, { "key", key ? "1" : "0" } };
        return dispatch(request, env);
    }
};

std::string text(const Reply& reply)
{
    return reply ? json::encode(*reply) : reply.error();
}

}

TEST(EncoderCommands, OpenInputFlushCloseGiveEveryFrameBack)
{
    Host host;
    auto opened = host.call("encoder_open", R"({"kind":"h264","codec":"avc1.640028","width":64,"height":48,"bitrate":10000000,"fpsN":25,"fpsD":1})");
    ASSERT_TRUE(opened) << opened.error();
    auto id = (*opened)["id"].get<std::string>();
    // The AVC record: version 1, High profile, level 4.
    EXPECT_EQ((*opened)["description"].get<std::string>().substr(0, 4), "AWQA");
    // A uniform 64 × 48 frame at 4 bytes per pixel is 12288 bytes, and its content does not
    // matter.
    std::vector<std::byte> frame(64 * 48 * 4, std::byte { 60 });
    std::vector<json::Value> chunks;
    for (int k = 0; k < 3; ++k) {
        auto reply = host.input(id, frame, k, k == 0);
        ASSERT_TRUE(reply) << reply.error();
        for (auto const& chunk : (*reply)["chunks"])
            chunks.push_back(chunk);
    }
    auto flushed = host.call("encoder_flush", R"({"id":")" + id + R"("})");
    ASSERT_TRUE(flushed) << flushed.error();
    for (auto const& chunk : (*flushed)["chunks"])
        chunks.push_back(chunk);
    // Chunks may come back from input or only on flush, so both are collected. Together there must
    // be exactly one chunk per frame, in index order, with only the first marked key and each
    // holding data.
    ASSERT_EQ(chunks.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(chunks[k]["index"], k);
        EXPECT_EQ(chunks[k]["key"], k == 0);
        EXPECT_FALSE(chunks[k]["data"].get<std::string>().empty());
    }
    EXPECT_EQ(text(host.call("encoder_close", R"({"id":")" + id + R"("})")), "null");
    EXPECT_EQ(host.encoders.open_sessions(), 0u);
}

TEST(EncoderCommands, AacOpenTellsThePriming)
{
    Host host;
    auto opened = host.call("encoder_open", R"({"kind":"aac","sampleRate":48000,"channels":1,"bitrate":96000})");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)["priming"], 1024);
    EXPECT_EQ((*opened)["frameSize"], 1024);
    EXPECT_EQ((*opened)["description"].get<std::string>().substr(0, 2), "EY");
}

TEST(EncoderCommands, RefusalsSayWhat)
{
    Host host;
    struct Case {
        std::string_view command, args, expected;
    };
    // Each refusal names its cause. kind is checked first, the codec string must be High profile
    // at level 4 to 6.2, and width must be positive. The bitrate is checked against the level of
    // the codec string. flush refuses an unknown id, but input refuses a JSON body before looking
    // the id up.
    for (auto const& c : {
             Case { "encoder_open", R"({})", "invalid argument `kind` of command `encoder_open`: missing" },
             Case { "encoder_open", R"({"kind":"vp9"})", R"(invalid argument `kind` of command `encoder_open`: expected "h264", "aac", "hap", "hap_q" or "prores_hq")" },
             Case { "encoder_open", R"({"kind":"h264","codec":"avc1.42e01f"})", "H.264 codec avc1.42e01f is not High profile at levels 4 to 6.2" },
             Case { "encoder_open", R"({"kind":"h264","codec":"avc1.640028","width":0})",
                 "invalid argument `width` of command `encoder_open`: expected a whole number from 1 to 2^31 − 1" },
             Case { "encoder_open", R"({"kind":"h264","codec":"avc1.640028","width":1920,"height":1080,"fpsN":25,"fpsD":1,"bitrate":90000000})",
                 "a bitrate of 90000000 bit/s is beyond H.264 level 4.0" },
             Case { "encoder_flush", R"({"id":"enc-77"})", "unknown encoder enc-77" },
             Case { "encoder_input", R"({"id":"enc-77"})", "expected raw body" },
         }) {
        auto reply = host.call(c.command, c.args);
        EXPECT_FALSE(reply) << c.args;
        EXPECT_EQ(text(reply), c.expected);
    }
    std::vector<std::byte> bytes(16);
    EXPECT_EQ(text(host.input("enc-77", bytes, 0, true)), "unknown encoder enc-77");
    EXPECT_EQ(text(host.call("encoder_close", R"({"id":"enc-77"})")), "null") << "closing twice is no error";
    // The flush request has no id at all, yet the missing service is reported, so the service is
    // checked before the arguments.
    CommandEnv without;
    EXPECT_EQ(text(dispatch(CommandRequest { "encoder_flush", json::Value::object(), {} }, without)), "no encoder service");
}

TEST(EncoderCommands, AMovFileIsWrittenByTheHostAndMovedWhereTheUserSaves)
{
    Host host;
    auto folder = std::filesystem::temp_directory_path() / ("barsmith-mov-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    host.env.temp_dir = [folder] { return folder; };
    testing_support::FakeSaveDialog dialog;
    host.env.save_dialog = &dialog;

    // 66 is not a multiple of 4 (4 × 16 + 2), so HAP is refused with both dimensions named.
    EXPECT_EQ(text(host.call("encoder_open", R"({"kind":"hap","width":66,"height":48,"fpsN":25,"fpsD":1})")),
        "HAP needs a width and height that are multiples of 4; 66 × 48 is not.");
    auto opened = host.call("encoder_open", R"({"kind":"prores_hq","width":64,"height":48,"fpsN":25,"fpsD":1,"audio":true})");
    ASSERT_TRUE(opened) << opened.error();
    auto id = (*opened)["id"].get<std::string>();
    std::vector<std::byte> frame(64 * 48 * 4, std::byte { 90 });
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(host.input(id, frame, k, true));
    // The audio body reuses the first 15360 bytes of the frame buffer. The track header set to
    // audio sends it to the audio track.
    CommandRequest audio { "encoder_input", std::span<const std::byte>(frame.data(), 3840 * 4), {} };
    audio.headers = { { "id", id }, { "track", "audio" } };
    ASSERT_TRUE(dispatch(audio, host.env));
    auto save = [&](std::string_view name) {
        CommandRequest request { "encoder_save", json::parse(R"({"id":")" + id + R"("})").value(), {} };
        request.headers = { { "name", std::string(name) } };
        return dispatch(request, host.env);
    };
    // Saving before flush is refused, because the file is only finished by flush.
    EXPECT_EQ(text(save("early.mov")), "the file is not finished");
    auto flushed = host.call("encoder_flush", R"({"id":")" + id + R"("})");
    ASSERT_TRUE(flushed) << flushed.error();
    // flush reports the finished file's size, which is later compared with the moved file.
    auto size = (*flushed)["size"].get<std::uint64_t>();
    EXPECT_GT(size, 0u);

    // Cancelled: nothing moves; then saved under the name the user typed.
    EXPECT_EQ(text(save("barsmith_64x48_25fps_1s.mov")), "false");
    dialog.answer = std::optional(folder / "chosen.mov");
    // The reply is the chosen file's name, and the dialog was offered the name from the request
    // header.
    EXPECT_EQ(text(save("barsmith_64x48_25fps_1s.mov")), R"("chosen.mov")");
    EXPECT_EQ(dialog.suggestions.back(), "barsmith_64x48_25fps_1s.mov");
    EXPECT_EQ(std::filesystem::file_size(folder / "chosen.mov"), size);
    EXPECT_EQ(text(host.call("encoder_close", R"({"id":")" + id + R"("})")), "null");
    host.encoders.close_all();
    // Only the saved file is left: the host's own copy went with the move.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> left;
    // Iteration order does not matter, since exactly one entry is expected.
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "chosen.mov" });
    std::filesystem::remove_all(folder);
}
