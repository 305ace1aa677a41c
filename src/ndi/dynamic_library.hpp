#pragma once

// A move-only owner of one loaded dynamic library that resolves named
// symbols. The backend (dlopen on POSIX, LoadLibraryExW on Windows) lives in
// its own translation unit; this interface is the same on every platform.

#include <filesystem>
#include <optional>
#include <utility>

namespace barsmith::ndi {

// Paths in the platform's native encoding: UTF-8 bytes on Linux, UTF-16 on Windows.
using NativeString = std::filesystem::path::string_type;

class DynamicLibrary {
public:
    // Loads the library. A path without a directory part is resolved by the
    // platform's own library search. std::nullopt when loading fails; the
    // reason is not kept.
    static std::optional<DynamicLibrary> open(const NativeString& path) noexcept;

    DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) { }
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept
    {
        if (this != &other) {
            close();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary() { close(); }

    // The exported function `name` as a pointer to `Fn`, or nullptr when the
    // library does not export it.
    template <typename Fn>
    Fn* function(const char* name) const noexcept
    {
        return reinterpret_cast<Fn*>(raw_symbol(name));
    }

private:
    explicit DynamicLibrary(void* handle) noexcept : m_handle(handle) { }
    void* raw_symbol(const char* name) const noexcept;
    void close() noexcept;

    void* m_handle { nullptr };
};

} // namespace barsmith::ndi
