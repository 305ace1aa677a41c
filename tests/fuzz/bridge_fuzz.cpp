// libFuzzer target over the host's bridge: any command name, header text,
// body kind and body bytes go through handle_bridge_call exactly as the shell
// hands them over. The save dialog is a fake that always cancels, diag writes
// into a folder that does not exist, and the NDI commands meet the fake
// runtime, so no run opens a window or touches a real file.
//
// Input layout: byte 0 holds flags (bit 0: raw body), byte 1 the command's
// length, then the command, then one byte with the headers' length, then the
// headers; every remaining byte is the body.

#include "dispatch.hpp"
#include "fake_runtime_probe.hpp"
#include "fake_save_dialog.hpp"
#include "ndi_service.hpp"
#include "shell/save_dialog.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

using namespace barsmith;

namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    std::uint8_t byte() { return m_bytes.empty() ? 0 : take(1)[0]; }

    std::span<const std::uint8_t> take(std::size_t count)
    {
        count = std::min(count, m_bytes.size());
        auto part = m_bytes.first(count);
        m_bytes = m_bytes.subspan(count);
        return part;
    }

    std::span<const std::uint8_t> rest() { return take(m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::string_view as_text(std::span<const std::uint8_t> bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fake_ndi::clear_environment();
    fake_ndi::set_environment("NDILIB_REDIST_FOLDER", fake_ndi::good_folder);
    // Load the fake now and stop it keeping every event, which would grow
    // without bound over millions of runs.
    if (ndi::ndi_status() != "ok")
        std::abort();
    auto probe = fake_ndi::Probe::attach(fake_ndi::library_in(fake_ndi::good_folder));
    if (!probe)
        std::abort();
    probe->set_recording(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader input({ data, size });
    const std::uint8_t flags = input.byte();
    const auto command = input.take(input.byte());
    const auto headers = input.take(input.byte());
    // The body ends where the fuzzer's buffer ends, so any read past it is caught.
    const auto body = std::as_bytes(input.rest());

    static testing_support::FakeSaveDialog dialog;
    dialog.suggestions.clear();
    dialog.start_folders.clear();
    CommandEnv env { &dialog, [] { return std::filesystem::path("/nonexistent-barsmith-fuzz"); }, nullptr };
    BridgeReply reply = handle_bridge_call({ as_text(command), as_text(headers), (flags & 1) != 0, body }, env);
    // A reply is JSON text or an error text; both must be readable as bytes.
    volatile std::size_t length = reply.body.size();
    (void)length;
    return 0;
}
