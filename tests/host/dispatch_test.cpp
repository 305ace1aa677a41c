/*
 * Tests host-side command handling through dispatch and handle_bridge_call. It covers unknown
 * names, per-command argument checks, ndi_frame header checks, the diag log file,
 * platform_temp_dir, and the bridge's percent-encoded transport. Each call builds a CommandEnv,
 * runs dispatch on a CommandRequest of name, payload and headers, and compares the reply as JSON
 * text or as its error. Most rules are parameterised tables whose labels name each case. Because
 * the runtime cannot be found, any NDI command that passes its checks ends in the same reply.
 */
#include "dispatch.hpp"
#include "fake_save_dialog.hpp"
#include "file_io.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace barsmith;

namespace {

// No NDI runtime can be found in these tests: every NDI command that gets past
// argument checking reaches the service and hears "NDI runtime not available".
class NoNdiRuntime : public testing::Environment {
public:
    void SetUp() override
    {
        // Unsetting each of these before any test runs is how the runtime is kept out of reach.
        for (char const* name : { "NDILIB_REDIST_FOLDER", "NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5", "LD_LIBRARY_PATH" })
            ::unsetenv(name);
    }
};
// The namespace-scope initialiser registers the environment before the tests run, and gtest takes
// ownership of the object.
testing::Environment* const no_ndi_runtime = testing::AddGlobalTestEnvironment(new NoNdiRuntime);

std::string reply_text(const Reply& reply)
{
    // Success and failure fold into one string, so either can be compared with a single EXPECT_EQ.
    // On success the value is JSON-encoded, so null becomes the text null and strings keep their
    // quotes.
    return reply ? json::encode(*reply) : reply.error();
}

Reply call(std::string_view command, std::string_view args_json)
{
    testing_support::FakeSaveDialog dialog;
    // The temp-dir function returns a folder that is not created, so diag calls made here have
    // nowhere to write.
    CommandEnv env { &dialog, [] { return std::filesystem::path("/nonexistent-barsmith-dir"); } };
    auto args = json::parse(args_json);
    // Flags a case whose own JSON text fails to parse.
    EXPECT_TRUE(args) << args_json;
    return dispatch(CommandRequest { command, *args, {} }, env);
}

TEST(Dispatch, UnknownNamesAreNotFound)
{
    // Names are matched exactly: different case, a trailing space, a prefix or an object-prototype
    // name all miss. The error quotes the name back in backticks.
    for (std::string_view name : { "", "Diag", "DIAG", "export-blob", "ndi_status ", "ndi", "__proto__" }) {
        auto reply = call(name, "{}");
        ASSERT_FALSE(reply) << name;
        EXPECT_EQ(reply.error(), "command `" + std::string(name) + "` not found");
    }
}

struct ArgumentCase {
    char const* label;
    std::string_view command;
    std::string_view args;
    std::string expected; // full reply text
};
// Lets gtest print the label instead of a byte dump when a case fails.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.label; }

class DispatchArguments : public testing::TestWithParam<ArgumentCase> { };

TEST_P(DispatchArguments, CheckedBeforeTheCommandRuns)
{
    EXPECT_EQ(reply_text(call(GetParam().command, GetParam().args)), GetParam().expected);
}

// One problem text covers every number argument that is fractional, negative, too big, given as
// text or null.
constexpr std::string_view u32_problem = "expected an unsigned 32-bit integer";
std::string start_error(std::string_view key, std::string_view problem)
{
    return "invalid argument `" + std::string(key) + "` of command `ndi_start`: " + std::string(problem);
}

// The cases show the following. Values like width 0 or fpsD 0, and an extra key, still pass
// checking. 1e3 is taken as a whole number. 4294967295 passes but 4294967296 fails. Key names are
// case-sensitive. A non-object is treated as having no keys. Stopping an id that was never started
// replies null.
INSTANTIATE_TEST_SUITE_P(Rules, DispatchArguments,
    testing::Values(
        ArgumentCase { "start_ok", "ndi_start", R"({"id":"out-1","name":"BARSMITH - A","width":1920,"height":1080,"fpsN":30,"fpsD":1})", "NDI runtime not available" },
        ArgumentCase { "start_bounds", "ndi_start", R"({"id":"","name":"","width":0,"height":4294967295,"fpsN":1e3,"fpsD":0})", "NDI runtime not available" },
        ArgumentCase { "start_extra_key", "ndi_start", R"({"id":"a","name":"b","width":1,"height":1,"fpsN":1,"fpsD":1,"x":true})", "NDI runtime not available" },
        ArgumentCase { "start_no_fpsD", "ndi_start", R"({"id":"a","name":"b","width":1,"height":1,"fpsN":1})", start_error("fpsD", "missing") },
        ArgumentCase { "start_fraction", "ndi_start", R"({"id":"a","name":"b","width":1.5,"height":1,"fpsN":1,"fpsD":1})", start_error("width", u32_problem) },
        ArgumentCase { "start_negative", "ndi_start", R"({"id":"a","name":"b","width":1,"height":-1,"fpsN":1,"fpsD":1})", start_error("height", u32_problem) },
        ArgumentCase { "start_too_big", "ndi_start", R"({"id":"a","name":"b","width":1,"height":1,"fpsN":4294967296,"fpsD":1})", start_error("fpsN", u32_problem) },
        ArgumentCase { "start_text_number", "ndi_start", R"({"id":"a","name":"b","width":1,"height":1,"fpsN":1,"fpsD":"1"})", start_error("fpsD", u32_problem) },
        ArgumentCase { "start_null_number", "ndi_start", R"({"id":"a","name":"b","width":null,"height":1,"fpsN":1,"fpsD":1})", start_error("width", u32_problem) },
        ArgumentCase { "start_number_id", "ndi_start", R"({"id":7,"name":"b","width":1,"height":1,"fpsN":1,"fpsD":1})", start_error("id", "expected text") },
        ArgumentCase { "start_no_name", "ndi_start", R"({"id":"a","width":1,"height":1,"fpsN":1,"fpsD":1})", start_error("name", "missing") },
        ArgumentCase { "start_key_case", "ndi_start", R"({"id":"a","name":"b","width":1,"height":1,"fpsn":1,"fpsD":1})", start_error("fpsN", "missing") },
        ArgumentCase { "start_not_object", "ndi_start", R"([1,2,3])", start_error("id", "missing") },
        ArgumentCase { "stop_ok", "ndi_stop", R"({"id":"never-started"})", "null" },
        ArgumentCase { "stop_no_id", "ndi_stop", R"({})", "invalid argument `id` of command `ndi_stop`: missing" },
        ArgumentCase { "stop_bool_id", "ndi_stop", R"({"id":false})", "invalid argument `id` of command `ndi_stop`: expected text" },
        ArgumentCase { "status", "ndi_status", R"({})", R"("missing")" },
        ArgumentCase { "diag_ok", "diag", R"({"msg":"hello"})", "null" },
        ArgumentCase { "diag_no_msg", "diag", R"({})", "invalid argument `msg` of command `diag`: missing" },
        ArgumentCase { "diag_number", "diag", R"({"msg":1})", "invalid argument `msg` of command `diag`: expected text" }),
    [](auto const& info) { return std::string(info.param.label); });

struct FrameCase {
    char const* label;
    // std::less<> makes the map transparent, so lookups by string_view need no temporary string.
    std::map<std::string, std::string, std::less<>> headers;
    bool raw;
    std::string expected;
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.label; }

class DispatchFrame : public testing::TestWithParam<FrameCase> { };

TEST_P(DispatchFrame, HeaderIsCheckedBeforeTheBody)
{
    // Zeroed bytes are enough. Only whether the payload is raw or JSON matters here.
    static constexpr std::byte pixels[32] {};
    CommandEnv env;
    Payload payload = GetParam().raw ? Payload(std::span<const std::byte>(pixels)) : Payload(*json::parse(R"({"id":"out-1"})"));
    EXPECT_EQ(reply_text(dispatch(CommandRequest { "ndi_frame", payload, GetParam().headers }, env)), GetParam().expected);
}

// The id header is checked before the body kind. An id with an accented letter or a carriage
// return counts as missing even with a raw body. A JSON body is refused only once the id passes.
// An empty id still reaches the service.
INSTANTIATE_TEST_SUITE_P(Rules, DispatchFrame,
    testing::Values(
        FrameCase { "no_header_json_body", {}, false, "missing id header" },
        FrameCase { "no_header_raw", {}, true, "missing id header" },
        FrameCase { "accented_id", { { "id", "scr-\xc3\xa9" } }, true, "missing id header" },
        FrameCase { "control_char_id", { { "id", "out-1\r" } }, true, "missing id header" },
        FrameCase { "json_body", { { "id", "out-1" } }, false, "expected raw frame body" },
        FrameCase { "reaches_service", { { "id", "out-1" } }, true, "NDI runtime not available" },
        FrameCase { "empty_id_reaches_service", { { "id", "" } }, true, "NDI runtime not available" }),
    [](auto const& info) { return std::string(info.param.label); });

class Diag : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps parallel test processes apart. Removing first clears
        // anything already at that path.
        m_dir = std::filesystem::temp_directory_path() / ("barsmith-diag-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    Reply diag_in(std::filesystem::path folder, std::string_view msg)
    {
        // Only the temp-dir function is set, and diag writes its log there. The null dialog shows
        // diag needs none.
        CommandEnv env { nullptr, [folder] { return folder; } };
        return dispatch(CommandRequest { "diag", json::Value(json::Object { { "msg", json::Value(msg) } }), {} }, env);
    }

    std::filesystem::path m_dir;
};

TEST_F(Diag, AppendsEachMessageWithOneLineFeed)
{
    // Existing content shows messages are appended rather than overwritten, each followed by
    // exactly one line feed.
    std::ofstream(m_dir / "barsmith-diag.log") << "earlier\n";
    EXPECT_EQ(reply_text(diag_in(m_dir, "a")), "null");
    EXPECT_EQ(reply_text(diag_in(m_dir, "b")), "null");
    // Binary mode keeps the bytes exactly as written for the comparison.
    std::ifstream in(m_dir / "barsmith-diag.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier\na\nb\n");
}

TEST_F(Diag, MissingFolderStillRepliesNull)
{
    EXPECT_EQ(reply_text(diag_in(m_dir / "gone", "a")), "null");
    // diag does not create the folder, and it still replies null when it cannot write.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone"));
}

TEST(PlatformTempDir, TmpdirElseTmp)
{
    ::setenv("TMPDIR", "/some/where", 1);
    EXPECT_EQ(platform_temp_dir(), "/some/where");
    ::setenv("TMPDIR", "", 1);
    // An empty TMPDIR counts as unset and falls back to /tmp. The test leaves TMPDIR unset for
    // later tests.
    EXPECT_EQ(platform_temp_dir(), "/tmp");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(platform_temp_dir(), "/tmp");
}

// The bridge transport: percent-encoded command and headers, JSON or raw body.
struct BridgeCase {
    char const* label;
    std::string_view command;
    std::string_view headers;
    bool raw;
    std::string_view body;
    bool ok;
    std::string expected;
};
void PrintTo(const BridgeCase& c, std::ostream* out) { *out << c.label; }

class Bridge : public testing::TestWithParam<BridgeCase> { };

TEST_P(Bridge, DecodesCallsAndEncodesReplies)
{
    testing_support::FakeSaveDialog dialog;
    CommandEnv env { &dialog, {} };
    auto const& c = GetParam();
    // Command and headers are passed still percent-encoded, as the bridge receives them. The body
    // is a byte view over the case's text.
    auto reply = handle_bridge_call({ c.command, c.headers, c.raw, std::as_bytes(std::span(c.body)) }, env);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.body, c.expected);
    // In the one successful export the header's name is refused, so the dialog is offered
    // export.bin. The reply is false because the fake dialog gives no path.
    if (c.command == "export_blob" && reply.ok) {
        EXPECT_EQ(dialog.suggestions, std::vector<std::string> { "export.bin" });
    }
}

// The cases show the following. An empty body counts as no arguments. The command name is
// percent-decoded before lookup. Malformed escapes and JSON are reported with a prefix naming the
// part that failed. A raw body sent to a command with named arguments leaves them missing.
INSTANTIATE_TEST_SUITE_P(Transport, Bridge,
    testing::Values(
        BridgeCase { "json_args", "ndi_status", "", false, "{}", true, R"("missing")" },
        BridgeCase { "empty_body_is_no_args", "ndi_status", "", false, "", true, R"("missing")" },
        BridgeCase { "encoded_name", "ndi%5Fstatus", "", false, "{}", true, R"("missing")" },
        BridgeCase { "unknown", "nope", "", false, "{}", false, "command `nope` not found" },
        BridgeCase { "bad_escape", "ndi%zzstatus", "", false, "{}", false, "malformed command name: invalid percent escape" },
        BridgeCase { "truncated_escape", "ndi_status%4", "", false, "{}", false, "malformed command name: truncated percent escape" },
        BridgeCase { "bad_json", "diag", "", false, "{\"msg\":", false, "malformed arguments: unexpected end of input at byte 7" },
        BridgeCase { "raw_to_named_command", "diag", "", true, "{\"msg\":\"a\"}", false, "invalid argument `msg` of command `diag`: missing" },
        // Header names match in any case; non-text values count as absent; values
        // arrive exactly, so a non-ASCII name is seen and refused by the command.
        BridgeCase { "header_case", "ndi_frame", "%7B%22ID%22%3A%22out-1%22%7D", false, "{}", false, "expected raw frame body" },
        BridgeCase { "header_number", "ndi_frame", "%7B%22id%22%3A1%7D", true, "xx", false, "missing id header" },
        BridgeCase { "header_not_object", "ndi_frame", "%5B%5D", true, "xx", false, "malformed request headers" },
        BridgeCase { "export_named", "export_blob", "", false, "{}", false, "expected raw body" },
        BridgeCase { "export_utf8_name", "export_blob", "%7B%22name%22%3A%22caf%C3%A9%201.png%22%7D", true, "x", true, "false" }),
    [](auto const& info) { return std::string(info.param.label); });

}
