#pragma once

// Test-side access to the fake NDI runtime: where its variants are built,
// whether one is loaded in this process, what it recorded, and the process
// environment the discovery reads.

#include "fake_ndi_record.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <expected>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fake_ndi {

inline const std::string good_folder = FAKE_NDI_DIR_GOOD;
inline const std::string init_fails_folder = FAKE_NDI_DIR_INIT_FAILS;
inline const std::string no_send_folder = FAKE_NDI_DIR_NO_SEND;

// A command's reply as the page would see it: "null" or the error text.
inline std::string reply_text(const std::expected<void, std::string>& reply)
{
    return reply ? "null" : reply.error();
}

inline std::string library_in(const std::string& folder)
{
    return folder + "/libndi.so.6";
}

// True when the library at `path` is mapped in this process right now.
inline bool is_loaded(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

inline void set_environment(const char* name, std::optional<std::string> value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Clears every variable the discovery and the fake read.
inline void clear_environment()
{
    for (const char* name : { "NDILIB_REDIST_FOLDER", "NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5",
             "BARSMITH_FAKE_NDI_TRAIL", "BARSMITH_FAKE_NDI_REFUSE", "BARSMITH_FAKE_NDI_SEND_MS" })
        ::unsetenv(name);
}

inline std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The recording of one loaded fake library, reached through its own handle.
class Probe {
public:
    // std::nullopt when that library is not loaded in this process.
    static std::optional<Probe> attach(const std::string& path)
    {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return std::nullopt;
        return Probe(handle);
    }

    Probe(Probe&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) { }
    Probe& operator=(Probe&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Probe()
    {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }

    std::vector<FakeNdiEvent> events() const
    {
        auto* count = symbol<FakeNdiEventCountFn>("fake_ndi_event_count");
        auto* event_at = symbol<FakeNdiEventFn>("fake_ndi_event");
        std::vector<FakeNdiEvent> events(count());
        for (std::size_t i = 0; i < events.size(); ++i)
            event_at(i, &events[i]);
        return events;
    }

    FakeNdiCounters counters() const
    {
        FakeNdiCounters counters {};
        symbol<FakeNdiCountersFn>("fake_ndi_counters")(&counters);
        return counters;
    }

    void set_create_fails(bool fails) const { symbol<FakeNdiSetFlagFn>("fake_ndi_set_create_fails")(fails); }
    void set_recording(bool on) const { symbol<FakeNdiSetFlagFn>("fake_ndi_set_recording")(on); }
    void hold_sends(bool held) const { symbol<FakeNdiSetFlagFn>("fake_ndi_hold_sends")(held); }

private:
    explicit Probe(void* handle) : m_handle(handle) { }

    template <typename Fn>
    Fn* symbol(const char* name) const
    {
        void* address = ::dlsym(m_handle, name);
        if (address == nullptr)
            std::abort();
        return reinterpret_cast<Fn*>(address);
    }

    void* m_handle;
};

} // namespace fake_ndi
