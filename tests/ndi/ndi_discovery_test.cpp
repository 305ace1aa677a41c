// Runtime discovery: the candidate list, and which library the first command
// of a process ends up using.

#include "fake_runtime_probe.hpp"
#include "ndi_runtime.hpp"
#include "ndi_service.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

using namespace barsmith::ndi;
namespace fs = std::filesystem;
using fake_ndi::reply_text;

// ---- Candidate list (pure) ----

struct CandidateCase {
    // The name the case is printed and instantiated under.
    const char* label;
    // Variable name to value; any variable not in the map reads as unset.
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
};

// Lets gtest print a failing parameter by its label instead of as raw bytes.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.label; }

class CandidateList : public ::testing::TestWithParam<CandidateCase> { };

TEST_P(CandidateList, FollowsVariableOrderThenBareName)
{
    const CandidateCase& c = GetParam();
    // Stands in for the process environment: an absent name gives nullopt, unlike a name present
    // with an empty value.
    const auto get = [&](std::string_view name) -> std::optional<NativeString> {
        const auto found = c.environment.find(std::string(name));
        if (found == c.environment.end())
            return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(ndi_runtime_candidates(get), c.expected);
}

// Together the cases fix the order as NDILIB_REDIST_FOLDER, NDI_RUNTIME_DIR_V6,
// NDI_RUNTIME_DIR_V5, then the bare name, which always comes last. A trailing slash is not
// doubled. An empty value becomes the bare name in its own slot, so the bare name appears twice. A
// value that is not valid UTF-8 adds no entry, and other variables are ignored.
INSTANTIATE_TEST_SUITE_P(Ndi, CandidateList,
    ::testing::Values(
        CandidateCase { "none_set", {}, { "libndi.so.6" } },
        CandidateCase { "all_three_in_order",
            { { "NDI_RUNTIME_DIR_V5", "/v5" }, { "NDILIB_REDIST_FOLDER", "/redist" }, { "NDI_RUNTIME_DIR_V6", "/v6" } },
            { "/redist/libndi.so.6", "/v6/libndi.so.6", "/v5/libndi.so.6", "libndi.so.6" } },
        CandidateCase { "trailing_separator_kept_single", { { "NDI_RUNTIME_DIR_V6", "/opt/ndi/" } },
            { "/opt/ndi/libndi.so.6", "libndi.so.6" } },
        CandidateCase { "relative_folder", { { "NDI_RUNTIME_DIR_V5", "lib" } }, { "lib/libndi.so.6", "libndi.so.6" } },
        CandidateCase { "empty_value_is_bare_name", { { "NDILIB_REDIST_FOLDER", "" } }, { "libndi.so.6", "libndi.so.6" } },
        CandidateCase { "invalid_utf8_adds_nothing",
            { { "NDILIB_REDIST_FOLDER", "/opt/\xff" }, { "NDI_RUNTIME_DIR_V6", "/v6" } },
            { "/v6/libndi.so.6", "libndi.so.6" } },
        CandidateCase { "non_ascii_utf8_kept", { { "NDILIB_REDIST_FOLDER", "/opt/nd\xc3\xaf" } },
            { "/opt/nd\xc3\xaf/libndi.so.6", "libndi.so.6" } },
        CandidateCase { "unrelated_variable_ignored", { { "NDI_RUNTIME_DIR_V4", "/v4" } }, { "libndi.so.6" } }),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Reading a variable through the Windows-style call ----

// A variable as GetEnvironmentVariableW reports it: 0 with "not found" when
// unset; 0 and no error when set to the empty text; the needed capacity
// (terminator included) when the buffer is too small. `grows` lengthens the
// value once, after the first call, as another thread setting it would.
struct WideVariable {
    // nullopt means the variable is unset, which is different from an empty value.
    std::optional<std::wstring> value;
    // The number of 'x' characters appended once, after the first call.
    std::size_t grows = 0;

    WideEnvironmentRead operator()(wchar_t* buffer, std::uint32_t capacity)
    {
        // Unset: a count of 0 with error 203, the not-found code described above.
        if (!value)
            return { 0, 203 };
        // The snapshot is taken before growing, so this call reports the old length while the next
        // call sees the longer value, as if another thread had set it in between.
        const std::wstring now = *value;
        // std::exchange zeroes `grows`, so the value lengthens only once.
        value->append(std::exchange(grows, 0), L'x');
        // The terminator must fit too. A 256-character value offered 256 slots reports 257 and
        // writes nothing, so the reader has to call again with a larger buffer.
        if (now.size() + 1 > capacity)
            return { static_cast<std::uint32_t>(now.size() + 1), 0 };
        std::copy(now.begin(), now.end(), buffer);
        buffer[now.size()] = L'\0';
        // On success the count excludes the terminator, unlike the too-small reply.
        return { static_cast<std::uint32_t>(now.size()), 0 };
    }
};

TEST(NdiWideEnvironment, EmptyIsNotUnsetAndLongValuesAreReadWhole)
{
    struct Case {
        const char* label;
        std::optional<std::wstring> value;
        std::size_t grows;
        std::optional<std::wstring> read;
    };
    const std::wstring long_value(1000, L'n');
    // The 255- and 256-character cases sit on either side of the point where value plus terminator
    // stops fitting the first buffer. "grows between calls" forces a retry after the retry: the
    // reader must end with all 1300 characters.
    const Case cases[] = {
        { "unset", std::nullopt, 0, std::nullopt },
        { "empty", L"", 0, L"" },
        { "short", L"C:\\NDI 6", 0, L"C:\\NDI 6" },
        { "needs a larger buffer", long_value, 0, long_value },
        { "one below the first buffer", std::wstring(255, L'n'), 0, std::wstring(255, L'n') },
        { "exactly the first buffer", std::wstring(256, L'n'), 0, std::wstring(256, L'n') },
        { "grows between calls", long_value, 300, long_value + std::wstring(300, L'x') },
    };
    for (const Case& c : cases) {
        WideVariable variable { c.value, c.grows };
        // std::ref makes the reader call this very object, so changes to `value` and `grows` carry
        // over from one call to the next.
        EXPECT_EQ(read_wide_environment(std::ref(variable)), c.read) << c.label;
    }
}

// ---- Discovery through the first command ----

enum class Folder {
    Unset,
    EmptyValue,
    NoLibrary,
    Garbage,
    Good,
    GoodWithSlash,
    InitFails,
    NoSend,
};

// The process id keeps parallel test processes out of each other's scratch folders.
fs::path scratch_root()
{
    return fs::path(::testing::TempDir()) / ("barsmith-ndi-" + std::to_string(::getpid()));
}

std::string scratch_folder(const char* name)
{
    const fs::path folder = scratch_root() / name;
    fs::create_directories(folder);
    return folder.string();
}

// Turns a case's folder kind into the variable value; nullopt leaves the variable unset.
std::optional<std::string> folder_value(Folder folder)
{
    switch (folder) {
    case Folder::Unset:
        return std::nullopt;
    case Folder::EmptyValue:
        return "";
    case Folder::NoLibrary:
        // An existing directory with no library in it.
        return scratch_folder("empty");
    case Folder::Garbage: {
        const std::string path = scratch_folder("garbage");
        // A file with the library's name that is not a shared object, so loading it fails rather
        // than finding nothing.
        std::ofstream(fake_ndi::library_in(path)) << "not a shared object";
        return path;
    }
    case Folder::Good:
        return fake_ndi::good_folder;
    case Folder::GoodWithSlash:
        // Checks that a trailing separator still yields a loadable path.
        return fake_ndi::good_folder + "/";
    case Folder::InitFails:
        return fake_ndi::init_fails_folder;
    case Folder::NoSend:
        return fake_ndi::no_send_folder;
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

// Sets the three variables and a fresh trail file; returns the trail path.
std::string prepare_environment(Folder redist, Folder v6, Folder v5)
{
    // Clearing first stops variables from an earlier case from leaking into this one.
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", folder_value(redist));
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", folder_value(v6));
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V5", folder_value(v5));
    const std::string trail = scratch_folder("trail") + "/initialised";
    // Removing the stale trail means read_lines sees only this case's initialisations.
    fs::remove(trail);
    fake_ndi::set_environment("BARSMITH_FAKE_NDI_TRAIL", trail);
    return trail;
}

// The "missing" cases assume no NDI runtime on the library search path.
bool runtime_installed_on_machine()
{
    // Tries the bare name through the normal library search; finding one would make the "missing"
    // expectations false.
    void* handle = ::dlopen("libndi.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (handle != nullptr)
        ::dlclose(handle);
    return handle != nullptr;
}

struct DiscoveryCase {
    const char* label;
    Folder redist;
    Folder v6;
    Folder v5;
    // Sets BARSMITH_FAKE_NDI_REFUSE, so the fake runtime refuses to initialise.
    bool refuse;
    std::string_view status;
    std::vector<std::string> initialised; // variants, in the order initialised
    // The one fake library expected to stay loaded afterwards, or nullopt when none should.
    std::optional<std::string> loaded_folder;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.label; }

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {
protected:
    // Removes the scratch folders made by folder_value and prepare_environment.
    void TearDown() override { fs::remove_all(scratch_root()); }
};

// Discovery tests that are not parameterised.
class NdiDiscovery : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(scratch_root()); }
};

TEST_P(Discovery, LoadsFirstUsableCandidateAndFreesTheRest)
{
    const DiscoveryCase& c = GetParam();
    if (c.status == "missing" && runtime_installed_on_machine())
        GTEST_SKIP() << "an NDI runtime is installed on this machine";
    const std::string trail = prepare_environment(c.redist, c.v6, c.v5);
    if (c.refuse)
        fake_ndi::set_environment("BARSMITH_FAKE_NDI_REFUSE", "1");

    EXPECT_EQ(ndi_status(), c.status);
    EXPECT_EQ(fake_ndi::read_lines(trail), c.initialised);
    // Exactly the winning library stays loaded; every other candidate tried must have been
    // unloaded again.
    for (const std::string& folder : { fake_ndi::good_folder, fake_ndi::init_fails_folder, fake_ndi::no_send_folder })
        EXPECT_EQ(fake_ndi::is_loaded(fake_ndi::library_in(folder)), c.loaded_folder == folder) << folder;
    // The slot is filled once: asking again neither searches nor initialises.
    EXPECT_EQ(ndi_status(), c.status);
    EXPECT_EQ(fake_ndi::read_lines(trail), c.initialised);
}

using F = Folder;
// "runtime_refuses_initialise" shows that the good library is initialised, yet still yields
// "missing" and is unloaded. An empty value makes the bare name the only candidate, and the search
// path holds no runtime.
INSTANTIATE_TEST_SUITE_P(Ndi, Discovery,
    ::testing::Values(
        DiscoveryCase { "nothing_anywhere", F::Unset, F::Unset, F::Unset, false, "missing", {}, std::nullopt },
        DiscoveryCase { "folder_without_library_then_v6", F::NoLibrary, F::Good, F::Unset, false, "ok", { "good" },
            fake_ndi::good_folder },
        DiscoveryCase { "garbage_file_then_v6", F::Garbage, F::Good, F::Unset, false, "ok", { "good" },
            fake_ndi::good_folder },
        DiscoveryCase { "initialise_false_then_v6", F::InitFails, F::Good, F::Unset, false, "ok",
            { "init_fails", "good" }, fake_ndi::good_folder },
        DiscoveryCase { "missing_entry_point_then_v5", F::NoSend, F::Unset, F::Good, false, "ok",
            { "no_send", "good" }, fake_ndi::good_folder },
        DiscoveryCase { "first_usable_wins", F::GoodWithSlash, F::InitFails, F::Unset, false, "ok", { "good" },
            fake_ndi::good_folder },
        DiscoveryCase { "runtime_refuses_initialise", F::Unset, F::Good, F::Unset, true, "missing", { "good" },
            std::nullopt },
        DiscoveryCase { "empty_value_not_found_on_search_path", F::EmptyValue, F::Unset, F::Unset, false, "missing",
            {}, std::nullopt }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NdiDiscovery, AbsentRuntimeIsNotSearchedAgain)
{
    if (runtime_installed_on_machine())
        GTEST_SKIP() << "an NDI runtime is installed on this machine";
    const std::string trail = prepare_environment(F::Unset, F::Unset, F::Unset);
    ASSERT_EQ(ndi_status(), "missing");

    // A runtime appearing later is not picked up until the program restarts.
    fake_ndi::set_environment("NDI_RUNTIME_DIR_V6", fake_ndi::good_folder);
    // 32 bytes is the full 4x2 RGBA frame, so only the missing runtime can cause the refusal.
    const std::byte pixels[32] {};
    EXPECT_EQ(reply_text(ndi_start("out-1", "BARSMITH - OUTPUT 1", 4, 2, 30, 1)), "NDI runtime not available");
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels)), "NDI runtime not available");
    // The header and body checks still come first.
    EXPECT_EQ(reply_text(ndi_frame(std::nullopt, std::nullopt)), "missing id header");
    EXPECT_EQ(reply_text(ndi_frame("out-1", std::nullopt)), "expected raw frame body");
    ndi_stop("out-1");
    EXPECT_EQ(ndi_status(), "missing");
    // An empty trail proves that nothing was initialised after the runtime appeared.
    EXPECT_TRUE(fake_ndi::read_lines(trail).empty());
    EXPECT_FALSE(fake_ndi::is_loaded(fake_ndi::library_in(fake_ndi::good_folder)));
}

TEST_F(NdiDiscovery, ConcurrentFirstCallersShareOneLoad)
{
    const std::string trail = prepare_environment(F::Unset, F::Good, F::Unset);
    std::vector<std::string_view> replies(8);
    {
        // jthreads join when this block ends, so every reply is written before it is checked.
        std::vector<std::jthread> callers;
        for (auto& reply : replies)
            callers.emplace_back([&reply] { reply = ndi_status(); });
    }
    for (const auto reply : replies)
        EXPECT_EQ(reply, "ok");
    // A single "good" line means the eight racing callers triggered one initialisation between
    // them.
    EXPECT_EQ(fake_ndi::read_lines(trail), std::vector<std::string> { "good" });
}

// A stop can only find a sender after a start has loaded the runtime, so a
// stop that finds nothing leaves the discovery to the next command.
TEST_F(NdiDiscovery, StopOfAnUnknownIdLeavesTheRuntimeUntried)
{
    const std::string trail = prepare_environment(F::Unset, F::Good, F::Unset);
    ndi_stop("out-1");
    EXPECT_TRUE(fake_ndi::read_lines(trail).empty());
    EXPECT_FALSE(fake_ndi::is_loaded(fake_ndi::library_in(fake_ndi::good_folder)));
    // This first command that needs the runtime performs the one load.
    EXPECT_EQ(ndi_status(), "ok");
    EXPECT_EQ(fake_ndi::read_lines(trail), std::vector<std::string> { "good" });
}

TEST_F(NdiDiscovery, FrameAsFirstCommandLoadsTheRuntime)
{
    const std::string trail = prepare_environment(F::Unset, F::Good, F::Unset);
    const std::byte pixels[4] {};
    // The load happens even though the reply is an error: nothing was started under "out-1".
    EXPECT_EQ(reply_text(ndi_frame("out-1", pixels)), "unknown NDI sender");
    EXPECT_EQ(fake_ndi::read_lines(trail), std::vector<std::string> { "good" });
}

} // namespace
