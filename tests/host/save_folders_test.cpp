// Where the save dialog opens: the last folder written to in this run, else
// the user's folder for the kind of file, else home; never a folder that is
// gone. Checked through the folder choice itself and through export_blob.

#include "dispatch.hpp"
#include "fake_save_dialog.hpp"
#include "save_folders.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace barsmith;
using shell::UserFolder;

namespace {

struct KindCase {
    char const* name;
    UserFolder folder;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class FolderKind : public testing::TestWithParam<KindCase> { };

// The kind comes from the last extension whatever its case. An unknown last extension, such as
// .part after .zip, goes to Home.
TEST_P(FolderKind, ComesFromTheExtensionInAnyCase)
{
    EXPECT_EQ(folder_for(GetParam().name), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Names, FolderKind,
    testing::Values(
        KindCase { "barsmith_1920x1080_25fps_10s.mp4", UserFolder::Videos },
        KindCase { "CLIP.MOV", UserFolder::Videos },
        KindCase { "outputmap_LED_7680x2160.png", UserFolder::Pictures },
        KindCase { "barsmith-project.json", UserFolder::Documents },
        KindCase { "barsmiths.zip", UserFolder::Documents },
        KindCase { "export.bin", UserFolder::Home },
        KindCase { "no-extension", UserFolder::Home },
        KindCase { "archive.zip.part", UserFolder::Home }));

class SaveFolderChoice : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() / ("barsmith-folders-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        // Makes home with its Videos and Pictures folders, plus a separate folder the tests choose
        // as a save location.
        for (auto name : { "home", "home/Videos", "home/Pictures", "elsewhere" })
            std::filesystem::create_directories(m_root / name);
        m_configured = {
            { UserFolder::Home, m_root / "home" },
            { UserFolder::Videos, m_root / "home/Videos" },
            { UserFolder::Pictures, m_root / "home/Pictures" },
            { UserFolder::Documents, m_root / "home/Documents" }, // configured, never made
        };
        // Every test starts with the dialog cancelling until it sets a path.
        m_dialog.answer = std::optional<std::filesystem::path>();
        m_env.save_dialog = &m_dialog;
        // With save_folders set, export_blob asks it for the dialog's start folder, and a
        // successful write changes later answers.
        m_env.save_folders = &m_folders;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    Reply save_as(std::string name)
    {
        static constexpr std::string_view body = "bytes";
        CommandRequest request { "export_blob", std::as_bytes(std::span(body)), { { "name", std::move(name) } } };
        return dispatch(request, m_env);
    }

    std::filesystem::path m_root;
    std::map<UserFolder, std::filesystem::path> m_configured;
    // The lookup reads m_configured on every call, so a test that erases entries changes the
    // answer without rebuilding SaveFolders.
    SaveFolders m_folders { [this](UserFolder kind) -> std::optional<std::filesystem::path> {
        auto found = m_configured.find(kind);
        return found == m_configured.end() ? std::nullopt : std::optional(found->second);
    } };
    testing_support::FakeSaveDialog m_dialog;
    CommandEnv m_env;
};

TEST_F(SaveFolderChoice, FirstTimeTheUsersFolderForTheKindElseHome)
{
    EXPECT_EQ(m_folders.start_for("a.mp4"), m_root / "home/Videos");
    EXPECT_EQ(m_folders.start_for("a.png"), m_root / "home/Pictures");
    EXPECT_EQ(m_folders.start_for("a.json"), m_root / "home") << "Documents is configured but does not exist";
    EXPECT_EQ(m_folders.start_for("a.bin"), m_root / "home");
    // With Videos no longer configured, a video falls back to home.
    m_configured.erase(UserFolder::Videos);
    EXPECT_EQ(m_folders.start_for("a.mp4"), m_root / "home");
    m_configured.clear();
    EXPECT_EQ(m_folders.start_for("a.mp4"), std::filesystem::path()) << "nothing known: the dialog's own default";
}

// A successful write to "elsewhere" makes it the start folder for every later export, whatever the
// kind, and a cancel leaves it in place. Once that folder is removed, start_for returns to the
// kind's configured folder.
TEST_F(SaveFolderChoice, ThenTheLastFolderWrittenToForEveryKindWhileItExists)
{
    m_dialog.answer = std::optional(m_root / "elsewhere" / "clip.mp4");
    ASSERT_TRUE(save_as("clip.mp4"));
    m_dialog.answer = std::optional<std::filesystem::path>(); // cancelled
    ASSERT_TRUE(save_as("still.png"));
    ASSERT_TRUE(save_as("project.json"));
    // The first start folder is Videos because nothing had been written yet in this run.
    EXPECT_EQ(m_dialog.start_folders, (std::vector<std::filesystem::path> { m_root / "home/Videos", m_root / "elsewhere", m_root / "elsewhere" }));

    std::filesystem::remove_all(m_root / "elsewhere");
    EXPECT_EQ(m_folders.start_for("still.png"), m_root / "home/Pictures");
}

// A write that failed because its folder is missing, and a later cancel, both leave the start
// folder at the configured Videos folder.
TEST_F(SaveFolderChoice, ACancelOrAFailedWriteIsNoFolderWrittenTo)
{
    m_dialog.answer = std::optional(m_root / "missing" / "clip.mp4");
    EXPECT_FALSE(save_as("clip.mp4"));
    m_dialog.answer = std::optional<std::filesystem::path>();
    ASSERT_TRUE(save_as("clip.mp4"));
    EXPECT_EQ(m_dialog.start_folders, (std::vector<std::filesystem::path> { m_root / "home/Videos", m_root / "home/Videos" }));
}

}
