#include "ndi_runtime.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "win32.hpp"
#endif

namespace barsmith::ndi {

bool is_valid_unicode(std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t code_point = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code_point = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code_point = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code_point = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (utf8.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not Unicode.
        if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

// Every surrogate must be the lead half of a lead/trail pair.
template <typename Unit>
bool has_paired_surrogates(std::basic_string_view<Unit> text)
{
    const auto is_surrogate = [](std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        if (!is_surrogate(unit))
            continue;
        if (unit >= 0xDC00 || i + 1 >= text.size())
            return false;
        const auto trail = static_cast<std::uint32_t>(text[i + 1]);
        if (trail < 0xDC00 || trail > 0xDFFF)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool is_valid_utf16(std::u16string_view utf16)
{
    return has_paired_surrogates(utf16);
}

bool is_valid_unicode(std::wstring_view text)
{
    if constexpr (sizeof(wchar_t) > 2) {
        // UTF-32, as on Linux.
        for (wchar_t unit : text) {
            const auto value = static_cast<std::uint32_t>(unit);
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
        }
        return true;
    } else {
        return has_paired_surrogates(text);
    }
}

namespace {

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
        return kNdiLibraryName;
    if (!ends_in_separator(folder))
        folder.push_back(std::filesystem::path::preferred_separator);
    return folder + kNdiLibraryName;
}

} // namespace

std::vector<NativeString> ndi_runtime_candidates(const EnvironmentGetter& get_environment)
{
    std::vector<NativeString> candidates;
    for (std::string_view variable : kNdiFolderVariables) {
        std::optional<NativeString> value = get_environment(variable);
        if (value && is_valid_unicode(*value))
            candidates.push_back(join_folder(std::move(*value)));
    }
    candidates.push_back(kNdiLibraryName);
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
        buffer.resize(reply.result);
    }
}

std::optional<NativeString> process_environment(std::string_view name)
{
#ifdef _WIN32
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
        auto* initialize = library->function<NdiInitializeFn>(kInitializeSymbol);
        if (initialize == nullptr || !initialize())
            continue;
        auto* send_create = library->function<NdiSendCreateFn>(kSendCreateSymbol);
        auto* send_destroy = library->function<NdiSendDestroyFn>(kSendDestroySymbol);
        auto* send_video = library->function<NdiSendVideoV2Fn>(kSendVideoSymbol);
        if (send_create == nullptr || send_destroy == nullptr || send_video == nullptr)
            continue;
        return NdiRuntime { send_create, send_destroy, send_video, std::move(*library) };
    }
    return std::nullopt;
}

const NdiRuntime* ndi_runtime()
{
    // Never destroyed: the runtime stays loaded until the process ends, and
    // no exit-time unload can pull it from under a late caller.
    static const std::optional<NdiRuntime>* const slot = [] {
        const std::vector<NativeString> candidates = ndi_runtime_candidates(process_environment);
        return new std::optional<NdiRuntime>(load_ndi_runtime(candidates));
    }();
    return *slot ? &**slot : nullptr;
}

} // namespace barsmith::ndi
