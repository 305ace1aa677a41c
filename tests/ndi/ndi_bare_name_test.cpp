// The bare file name is resolved by the platform's library search (here the
// test's LD_LIBRARY_PATH holds the good fake runtime).

#include "fake_runtime_probe.hpp"
#include "ndi_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct BareNameCase {
    const char* label;
    std::optional<std::string> redist;
    std::optional<std::string> v6;
    std::vector<std::string> initialised;
};

void PrintTo(const BareNameCase& c, std::ostream* os) { *os << c.label; }

class BareName : public ::testing::TestWithParam<BareNameCase> { };

TEST_P(BareName, ResolvedThroughTheSearchPath)
{
    const BareNameCase& c = GetParam();
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", c.redist);
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", c.v6);
    const std::string trail = ::testing::TempDir() + "barsmith-ndi-bare-" + std::to_string(::getpid());
    std::filesystem::remove(trail);
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_TRAIL", trail);

    EXPECT_EQ(barsmith::ndi::ndi_status(), "ok");
    EXPECT_EQ(fake_ndi::read_lines(trail), c.initialised);
    EXPECT_TRUE(fake_ndi::is_loaded(fake_ndi::library_in(fake_ndi::good_folder)));
    std::filesystem::remove(trail);
}

INSTANTIATE_TEST_SUITE_P(Ndi, BareName,
    ::testing::Values(
        BareNameCase { "last_candidate", std::nullopt, std::nullopt, { "good" } },
        // The empty value is itself the bare name, tried before NDI_RUNTIME_DIR_V6.
        BareNameCase { "empty_value_tried_in_its_place", "", fake_ndi::init_fails_folder, { "good" } },
        BareNameCase { "after_a_refusing_folder", fake_ndi::init_fails_folder, std::nullopt, { "init_fails", "good" } }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
