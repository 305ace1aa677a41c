#include "dynamic_library.hpp"

#include "win32.hpp"

namespace barsmith::ndi {

std::optional<DynamicLibrary> DynamicLibrary::open(const NativeString& path) noexcept
{
    // A library that fails to map must not raise a system error box: switch
    // the thread's error mode for the load only.
    DWORD previous_mode = 0;
    const BOOL mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, 0);
    if (mode_set && previous_mode != SEM_FAILCRITICALERRORS)
        ::SetThreadErrorMode(previous_mode, nullptr);
    if (module == nullptr)
        return std::nullopt;
    return DynamicLibrary(static_cast<void*>(module));
}

void* DynamicLibrary::raw_symbol(const char* name) const noexcept
{
    if (m_handle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

void DynamicLibrary::close() noexcept
{
    if (m_handle != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(std::exchange(m_handle, nullptr)));
}

} // namespace barsmith::ndi
