/*
 * Builds the list of paths where the NDI runtime may be, loads the first one that initialises and
 * exports the sending calls, and keeps that result in a slot created once and never freed.
 * Environment reads go through passed-in functions, so building candidates and the wide-character
 * read loop can run against supplied values.
 */
#include "ndi_runtime.hpp"

#include "common/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#    include "win32.hpp"
#endif

namespace barsmith::ndi {

namespace {

// Called only with a non-empty folder, since back() needs one; on Windows either slash counts.
bool ends_in_separator(const NativeString& folder)
{
#ifdef _WIN32
    return folder.back() == L'\\' || folder.back() == L'/';
#else
    return folder.back() == '/';
#endif
}

NativeString join_folder(NativeString folder)
{
    if (folder.empty())
        return ndi_library_name;
    // Example: "/opt/ndi" becomes "/opt/ndi/libndi.so.6", while "/opt/ndi/" gets no second
    // separator.
    if (!ends_in_separator(folder))
        folder.push_back(std::filesystem::path::preferred_separator);
    return folder + ndi_library_name;
}

} // namespace

std::vector<NativeString> ndi_runtime_candidates(const EnvironmentGetter& get_environment)
{
    std::vector<NativeString> candidates;
    for (std::string_view variable : ndi_folder_variables) {
        std::optional<NativeString> value = get_environment(variable);
        // Values that are not valid Unicode are skipped rather than joined.
        if (value && text::is_valid_unicode(*value))
            candidates.push_back(join_folder(std::move(*value)));
    }
    // The bare name always comes last, so the list is never empty.
    candidates.push_back(ndi_library_name);
    return candidates;
}

std::optional<std::wstring> read_wide_environment(const WideEnvironmentReader& read)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const auto capacity = static_cast<std::uint32_t>(buffer.size());
        const WideEnvironmentRead reply = read(buffer.data(), capacity);
        if (reply.result == 0) {
            if (reply.error != 0)
                return std::nullopt;
            return std::wstring();
        }
        if (reply.result < capacity)
            return std::wstring(buffer.data(), reply.result);
        // A result at or above capacity is the size needed; the buffer grows to it and the read
        // repeats. Example: a 300-character value returns 301 into 256, then 300 into 301.
        buffer.resize(reply.result);
    }
}

std::optional<NativeString> process_environment(std::string_view name)
{
#ifdef _WIN32
    // Each byte of the name becomes one wide character, which suits ASCII names such as those in
    // ndi_folder_variables.
    const std::wstring wide_name(name.begin(), name.end());
    return read_wide_environment([&](wchar_t* buffer, std::uint32_t capacity) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD result = ::GetEnvironmentVariableW(wide_name.c_str(), buffer, capacity);
        return WideEnvironmentRead { result, result == 0 ? ::GetLastError() : 0 };
    });
#else
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    // The value is copied out of the environment's storage into the returned string.
    return NativeString(value);
#endif
}

std::optional<NdiRuntime> load_ndi_runtime(std::span<const NativeString> candidates)
{
    for (const NativeString& candidate : candidates) {
        std::optional<DynamicLibrary> library = DynamicLibrary::open(candidate);
        if (!library)
            continue;
        // Every early `continue` below frees the rejected library.
        auto* initialize = library->function<NdiInitializeFn>(initialize_symbol);
        // A library whose initialise call fails is rejected, even if it exports everything else.
        if (initialize == nullptr || !initialize())
            continue;
        auto* send_create = library->function<NdiSendCreateFn>(send_create_symbol);
        auto* send_destroy = library->function<NdiSendDestroyFn>(send_destroy_symbol);
        auto* send_video = library->function<NdiSendVideoV2Fn>(send_video_symbol);
        if (send_create == nullptr || send_destroy == nullptr || send_video == nullptr)
            continue;
        NdiReceiveCalls receive {
            library->function<NdiFindCreateV2Fn>(find_create_symbol),
            library->function<NdiFindDestroyFn>(find_destroy_symbol),
            library->function<NdiFindGetCurrentSourcesFn>(find_sources_symbol),
            library->function<NdiRecvCreateV3Fn>(recv_create_symbol),
            library->function<NdiRecvDestroyFn>(recv_destroy_symbol),
            library->function<NdiRecvCaptureV2Fn>(recv_capture_symbol),
            library->function<NdiRecvFreeVideoV2Fn>(recv_free_video_symbol),
        };
        const bool receives = receive.find_create && receive.find_destroy && receive.find_sources && receive.recv_create
            && receive.recv_destroy && receive.recv_capture && receive.recv_free_video;
        // The library is moved into the result, so the loaded handle goes with the returned
        // runtime; the receiving calls are kept only when all seven resolved.
        return NdiRuntime { send_create, send_destroy, send_video, std::move(*library),
            receives ? std::optional(receive) : std::nullopt };
    }
    return std::nullopt;
}

const NdiRuntime* ndi_runtime()
{
    // Never destroyed: the runtime stays loaded until the process ends, and
    // no exit-time unload can pull it from under a late caller.
    static const std::optional<NdiRuntime>* const slot = [] {
        // A function-local static is initialised once, and concurrent first callers wait for it; a
        // failed load is stored too, so it is never retried.
        const std::vector<NativeString> candidates = ndi_runtime_candidates(process_environment);
        return new std::optional<NdiRuntime>(load_ndi_runtime(candidates));
    }();
    // The address points into the heap slot and stays valid for the life of the process.
    return *slot ? &**slot : nullptr;
}

} // namespace barsmith::ndi
