/*
 * Drives the export_blob command through dispatch against a fake save dialog and a per-test
 * temporary folder. Each test sets the dialog's answer, then sends a raw body with headers and
 * checks the reply, the bytes on disk and the names the dialog was offered. The answer can be a
 * path, an empty optional meaning cancel, or an error string. A parametrised suite checks which
 * name headers are passed on as the suggestion, and a last test checks that a request with JSON
 * arguments is refused before the dialog is asked.
 */
#include "dispatch.hpp"
#include "fake_save_dialog.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace barsmith;

namespace {

class ExportBlob : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep each test's folder apart from other runs and
        // tests. The remove_all clears anything an interrupted earlier run left, so the is_empty
        // check starts from nothing.
        m_dir = std::filesystem::temp_directory_path() / ("barsmith-export-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The fake's default answer is an empty optional, so a test that sets no answer sees a
        // cancel.
        m_env.save_dialog = &m_dialog;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Sends the bytes as a raw body, not as JSON arguments. Passing headers replaces the default
    // map whole, so a caller that omits "name" sends no name at all.
    Reply export_bytes(std::string_view bytes, std::map<std::string, std::string, std::less<>> headers = { { "name", "card.png" } })
    {
        CommandRequest request { "export_blob", std::as_bytes(std::span(bytes)), std::move(headers) };
        return dispatch(request, m_env);
    }

    // Binary mode returns bytes such as CR LF and NUL unchanged, so the comparison with the body
    // is exact.
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    std::filesystem::path m_dir;
    testing_support::FakeSaveDialog m_dialog;
    CommandEnv m_env;
};

TEST_F(ExportBlob, CancelRepliesFalseAndWritesNothing)
{
    // A cancel is still a successful reply carrying false, not an error.
    m_dialog.answer = std::optional<std::filesystem::path>();
    auto reply = export_bytes("bytes");
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::encode(*reply), "false");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

TEST_F(ExportBlob, WritesTheBodyExactlyAndReplacesAnExistingFile)
{
    auto target = m_dir / "out.bin";
    // The old content is longer than the new body, so a write that did not truncate would leave
    // its tail behind and fail the exact comparison.
    std::ofstream(target) << "an older and much longer content that must disappear";
    m_dialog.answer = std::optional(target);
    // The length 10 is given explicitly because the literal starts with a NUL byte, which would
    // otherwise end the string at zero characters.
    std::string body("\x00\x01\xff\r\n tail", 10);
    auto reply = export_bytes(body);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(json::encode(*reply), "true");
    EXPECT_EQ(read(target), body);
    // Exactly one dialog call is made per export, and the name header is what it is offered.
    ASSERT_EQ(m_dialog.suggestions.size(), 1u);
    EXPECT_EQ(m_dialog.suggestions[0], "card.png");
}

TEST_F(ExportBlob, EmptyBodyMakesAnEmptyFile)
{
    auto target = m_dir / "empty.bin";
    m_dialog.answer = std::optional(target);
    ASSERT_TRUE(export_bytes(""));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST_F(ExportBlob, FileSystemErrorsComeBackAsText)
{
    // The chosen path is written as given: a missing parent folder is not created, and the
    // system's error text becomes the reply's error.
    m_dialog.answer = std::optional(m_dir / "no-such-folder" / "x.bin");
    auto reply = export_bytes("x");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "No such file or directory");

    m_dialog.answer = std::optional(m_dir); // a folder, not a file
    reply = export_bytes("x");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "Is a directory");

    // An error from the dialog itself comes back unchanged as the reply's error.
    m_dialog.answer = std::unexpected(std::string("the chosen location is not a local file: sftp://host/x"));
    reply = export_bytes("x");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "the chosen location is not a local file: sftp://host/x");
}

struct NameCase {
    char const* label;
    std::map<std::string, std::string, std::less<>> headers;
    std::string suggested;
};
// Gives gtest the case label as its printed name instead of a dump of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class ExportBlobName : public ExportBlob, public testing::WithParamInterface<NameCase> { };

TEST_P(ExportBlobName, SuggestsTheHeaderOnlyWhenVisibleAscii)
{
    export_bytes("x", GetParam().headers);
    ASSERT_EQ(m_dialog.suggestions.size(), 1u);
    EXPECT_EQ(m_dialog.suggestions[0], GetParam().suggested);
}

// Only visible ASCII is suggested, with tab also allowed. A missing name header, a byte above
// 0x7E, a newline or DEL all fall back to export.bin.
INSTANTIATE_TEST_SUITE_P(Headers, ExportBlobName,
    testing::Values(
        NameCase { "plain", { { "name", "BARSMITH 1920x1080.mp4" } }, "BARSMITH 1920x1080.mp4" },
        NameCase { "tab_allowed", { { "name", "a\tb.png" } }, "a\tb.png" },
        NameCase { "absent", {}, "export.bin" },
        NameCase { "accented", { { "name", "caf\xc3\xa9.png" } }, "export.bin" },
        NameCase { "newline", { { "name", "a\nb.png" } }, "export.bin" },
        NameCase { "delete_char", { { "name", "a\x7f" } }, "export.bin" },
        NameCase { "other_header_only", { { "id", "out-1" } }, "export.bin" }),
    [](auto const& info) { return std::string(info.param.label); });

// With the reply header set to "name", success answers with the name the user actually chose, not
// the suggested one. A chosen name that is not UTF-8 falls back to true, and a cancel still gives
// false.
TEST_F(ExportBlob, OnAskingRepliesWithTheNameTheFileWasWrittenUnder)
{
    m_dialog.answer = std::optional(m_dir / "renamed by the user.mp4");
    auto reply = export_bytes("x", { { "name", "barsmith_1920x1080_25fps_10s.mp4" }, { "reply", "name" } });
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(json::encode(*reply), R"("renamed by the user.mp4")");

    m_dialog.answer = std::optional(m_dir / "caf\xc3\xa9.png");
    reply = export_bytes("x", { { "name", "a.png" }, { "reply", "name" } });
    EXPECT_EQ(json::encode(*reply), "\"caf\xc3\xa9.png\"");

    // A name that is not UTF-8 cannot travel as JSON text: the file is written all the same.
    m_dialog.answer = std::optional(m_dir / "bad\xff.png");
    reply = export_bytes("x", { { "name", "a.png" }, { "reply", "name" } });
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::encode(*reply), "true");
    EXPECT_EQ(read(m_dir / "bad\xff.png"), "x");

    m_dialog.answer = std::optional<std::filesystem::path>();
    reply = export_bytes("x", { { "name", "a.png" }, { "reply", "name" } });
    EXPECT_EQ(json::encode(*reply), "false");
}

TEST_F(ExportBlob, NamedArgumentsFailWithoutOpeningTheDialog)
{
    // The request carries parsed JSON arguments instead of a raw body. The command refuses it
    // before any dialog call, which the empty suggestions list confirms.
    CommandRequest request { "export_blob", *json::parse(R"({"name":"x.png","data":[1,2,3]})"), { { "name", "x.png" } } };
    auto reply = dispatch(request, m_env);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "expected raw body");
    EXPECT_TRUE(m_dialog.suggestions.empty());
}

}
