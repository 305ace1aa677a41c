#pragma once

// Discovery and loading of the NDI runtime, and the process-wide slot that
// holds the result of the one load.

#include "dynamic_library.hpp"
#include "ndi_abi.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace barsmith::ndi {

// The finding and receiving entry points: all of them, or none (a runtime
// without them still sends).
struct NdiReceiveCalls {
    NdiFindCreateV2Fn* find_create;
    NdiFindDestroyFn* find_destroy;
    NdiFindGetCurrentSourcesFn* find_sources;
    NdiRecvCreateV3Fn* recv_create;
    NdiRecvDestroyFn* recv_destroy;
    NdiRecvCaptureV2Fn* recv_capture;
    NdiRecvFreeVideoV2Fn* recv_free_video;
};

// What remains of a successful load. Kept for the life of the process.
struct NdiRuntime {
    NdiSendCreateFn* send_create;
    NdiSendDestroyFn* send_destroy;
    NdiSendVideoV2Fn* send_video;
    DynamicLibrary library;
    std::optional<NdiReceiveCalls> receive {};
};

// The runtime's file name on this platform.
#ifdef _WIN32
inline const NativeString ndi_library_name = L"Processing.NDI.Lib.x64.dll";
#else
inline const NativeString ndi_library_name = "libndi.so.6";
#endif

// The variables naming the runtime's folder, in the order they are tried.
inline constexpr std::string_view ndi_folder_variables[] = {
    "NDILIB_REDIST_FOLDER",
    "NDI_RUNTIME_DIR_V6",
    "NDI_RUNTIME_DIR_V5",
};

// Reads one environment variable: std::nullopt when it is not set.
using EnvironmentGetter = std::function<std::optional<NativeString>(std::string_view name)>;

// The paths tried, in order: each set variable with a valid Unicode value
// joined with the runtime's file name (an empty value gives the bare name),
// then always the bare name, which the platform's library search resolves.
std::vector<NativeString> ndi_runtime_candidates(const EnvironmentGetter& get_environment);

// The process environment, as ndi_runtime_candidates reads it.
std::optional<NativeString> process_environment(std::string_view name);

// One call of a GetEnvironmentVariableW-like reader into `buffer` of
// `capacity` wide characters: its return value, and the thread's last error
// after the call (cleared before it).
struct WideEnvironmentRead {
    std::uint32_t result;
    std::uint32_t error;
};
using WideEnvironmentReader = std::function<WideEnvironmentRead(wchar_t* buffer, std::uint32_t capacity)>;

// A variable's value through such a reader. A return of 0 means an empty value
// when no error was raised and an unset variable otherwise; a return of at
// least `capacity` asks for a larger buffer, and the read is repeated (the
// value may change between calls).
std::optional<std::wstring> read_wide_environment(const WideEnvironmentReader& read);

// Tries each candidate in turn; the first one that loads, initialises and
// exports every entry point wins. Rejected libraries are freed.
std::optional<NdiRuntime> load_ndi_runtime(std::span<const NativeString> candidates);

// The runtime slot: the first call runs the discovery over the process
// environment exactly once; concurrent callers wait for it. nullptr when
// the runtime is absent, for the rest of the process.
const NdiRuntime* ndi_runtime();

} // namespace barsmith::ndi
