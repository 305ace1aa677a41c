#include "dynamic_library.hpp"

#include <dlfcn.h>

namespace barsmith::ndi {

std::optional<DynamicLibrary> DynamicLibrary::open(const NativeString& path) noexcept
{
    // RTLD_LOCAL keeps the runtime's symbols out of the global scope, so two
    // candidates exporting the same names never shadow each other.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::nullopt;
    return DynamicLibrary(handle);
}

void* DynamicLibrary::raw_symbol(const char* name) const noexcept
{
    return m_handle == nullptr ? nullptr : ::dlsym(m_handle, name);
}

void DynamicLibrary::close() noexcept
{
    if (m_handle != nullptr)
        ::dlclose(std::exchange(m_handle, nullptr));
}

} // namespace barsmith::ndi
