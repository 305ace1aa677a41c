#include "ndi_service.hpp"

#include "ndi_abi.hpp"
#include "ndi_runtime.hpp"

#include "common/text.hpp"

#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace barsmith::ndi {

namespace {

constexpr std::string_view runtime_missing = "NDI runtime not available";
constexpr std::string_view nul_in_name = "nul byte found in provided data at position: ";
constexpr std::string_view create_failed = "NDI send create failed";
constexpr std::string_view missing_id_header = "missing id header";
constexpr std::string_view expected_raw_body = "expected raw frame body";
constexpr std::string_view unknown_sender = "unknown NDI sender";
constexpr std::string_view short_frame = "short frame";

struct NdiSender {
    void* instance;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t fps_n;
    std::uint32_t fps_d;
};

// The registry owns every send instance. One mutex guards it, held around
// lookups, insertions, sends and destroys, so frame submissions of all
// senders are serialised with each other and with stops.
struct SenderRegistry {
    std::mutex mutex;
    std::map<std::string, NdiSender, std::less<>> senders;
};

SenderRegistry& registry()
{
    // Never destroyed: senders are not torn down at exit, and a command
    // thread still running then must not meet a destroyed mutex.
    static SenderRegistry* const instance = new SenderRegistry;
    return *instance;
}

std::unexpected<std::string> failure(std::string_view text)
{
    return std::unexpected(std::string(text));
}

// width × height × 4 in 64 bits; std::nullopt when even that overflows, as no
// body can then be long enough.
std::optional<std::uint64_t> frame_byte_count(std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t pixels = std::uint64_t { width } * height;
    if (pixels > std::numeric_limits<std::uint64_t>::max() / 4)
        return std::nullopt;
    return pixels * 4;
}

void stop_sender(std::string_view id)
{
    SenderRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto entry = reg.senders.find(id);
    if (entry == reg.senders.end())
        return;
    void* const instance = entry->second.instance;
    reg.senders.erase(entry);
    // An entry exists only once the runtime has loaded.
    if (const NdiRuntime* runtime = ndi_runtime())
        runtime->send_destroy(instance);
}

} // namespace

std::string_view ndi_status()
{
    return ndi_runtime() != nullptr ? "ok" : "missing";
}

std::expected<void, std::string> ndi_start(std::string_view id, std::string_view name,
    std::uint32_t width, std::uint32_t height, std::uint32_t fps_n, std::uint32_t fps_d)
{
    const NdiRuntime* runtime = ndi_runtime();
    if (runtime == nullptr)
        return failure(runtime_missing);

    // A start always replaces: the old instance is gone before the new one exists.
    stop_sender(id);

    if (const auto nul = name.find('\0'); nul != std::string_view::npos)
        return failure(std::string(nul_in_name) + std::to_string(nul));

    std::string key(id);
    const std::string source_name(name);
    const NdiSendCreateDescriptor descriptor {
        .source_name = source_name.c_str(),
        .groups = nullptr,
        .clock_video = false,
        .clock_audio = false,
    };
    // Creating a sender can take a while; it runs outside the registry lock.
    void* const instance = runtime->send_create(&descriptor);
    if (instance == nullptr)
        return failure(create_failed);

    const NdiSender sender { instance, width, height, fps_n, fps_d == 0 ? 1u : fps_d };
    SenderRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    try {
        const auto [entry, inserted] = reg.senders.try_emplace(std::move(key), sender);
        if (!inserted) {
            // Another start for this id stored its sender after our stop:
            // destroy the displaced one so the registry stays its only owner.
            void* const displaced = std::exchange(entry->second, sender).instance;
            runtime->send_destroy(displaced);
        }
    } catch (...) {
        runtime->send_destroy(instance);
        throw;
    }
    return {};
}

std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body)
{
    if (!id || !text::is_header_text(*id))
        return failure(missing_id_header);
    if (!body)
        return failure(expected_raw_body);
    const NdiRuntime* runtime = ndi_runtime();
    if (runtime == nullptr)
        return failure(runtime_missing);

    SenderRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto entry = reg.senders.find(*id);
    if (entry == reg.senders.end())
        return failure(unknown_sender);
    const NdiSender& sender = entry->second;
    const std::optional<std::uint64_t> needed = frame_byte_count(sender.width, sender.height);
    if (!needed || body->size() < *needed)
        return failure(short_frame);

    // The pixels go to the runtime in place; it is done with them on return.
    const NdiVideoFrameV2 frame {
        .x_resolution = static_cast<std::int32_t>(sender.width),
        .y_resolution = static_cast<std::int32_t>(sender.height),
        .fourcc = fourcc_rgba,
        .frame_rate_n = static_cast<std::int32_t>(sender.fps_n),
        .frame_rate_d = static_cast<std::int32_t>(sender.fps_d),
        .picture_aspect_ratio = 0.0f,
        .frame_format_type = frame_format_progressive,
        .timecode = timecode_synthesize,
        .data = reinterpret_cast<const std::uint8_t*>(body->data()),
        .line_stride_in_bytes = static_cast<std::int32_t>(sender.width * 4u),
        .metadata = nullptr,
        .timestamp = 0,
    };
    runtime->send_video(sender.instance, &frame);
    return {};
}

void ndi_stop(std::string_view id)
{
    stop_sender(id);
}

std::size_t ndi_stop_all()
{
    SenderRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const std::size_t count = reg.senders.size();
    // An entry exists only once the runtime has loaded.
    if (const NdiRuntime* runtime = ndi_runtime()) {
        for (const auto& [id, sender] : reg.senders)
            runtime->send_destroy(sender.instance);
    }
    reg.senders.clear();
    return count;
}

} // namespace barsmith::ndi
