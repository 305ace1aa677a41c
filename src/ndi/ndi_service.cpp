#include "ndi_service.hpp"

#include "ndi_abi.hpp"
#include "ndi_runtime.hpp"

#include "common/text.hpp"

#include <charconv>
#include <future>
#include <limits>
#include <map>
#include <memory>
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

constexpr std::string_view frame_skipped = "frame skipped: a newer frame came while it waited";
constexpr std::string_view bad_timecode = "bad timecode header";

// The registry owns every sender. Its mutex guards the map only, so a frame
// is never held up behind a slow send: sends and destroys of all senders are
// serialised by the second mutex instead, held around each runtime call.
struct SenderRegistry {
    std::mutex mutex;
    std::mutex runtime_calls;
    std::map<std::string, std::shared_ptr<NdiSender>, std::less<>> senders;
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
    std::shared_ptr<NdiSender> sender;
    {
        std::lock_guard lock(reg.mutex);
        const auto entry = reg.senders.find(id);
        if (entry == reg.senders.end())
            return;
        sender = std::move(entry->second);
        reg.senders.erase(entry);
    }
    // Outside the registry lock: the send under way may take a while.
    sender->close();
}

// The sender under `id` and a check of the body's length against its size.
std::expected<std::shared_ptr<NdiSender>, std::string> frame_target(std::string_view id, std::span<const std::byte> body)
{
    SenderRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto entry = reg.senders.find(id);
    if (entry == reg.senders.end())
        return failure(unknown_sender);
    const FrameFormat& format = entry->second->format();
    const std::optional<std::uint64_t> needed = frame_byte_count(format.width, format.height);
    if (!needed || body.size() < *needed)
        return failure(short_frame);
    return entry->second;
}

std::expected<std::shared_ptr<NdiSender>, std::string> checked_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body)
{
    if (!id || !text::is_header_text(*id))
        return failure(missing_id_header);
    if (!body)
        return failure(expected_raw_body);
    if (ndi_runtime() == nullptr)
        return failure(runtime_missing);
    return frame_target(*id, *body);
}

// The `timecode` header: absent, or a whole number of 100 ns units.
std::expected<std::optional<std::int64_t>, std::string> frame_timecode(std::optional<std::string_view> header)
{
    if (!header)
        return std::optional<std::int64_t> {};
    std::int64_t value = 0;
    const char* const end = header->data() + header->size();
    const auto [stop, error] = std::from_chars(header->data(), end, value);
    if (header->empty() || error != std::errc {} || stop != end)
        return failure(bad_timecode);
    return std::optional<std::int64_t> { value };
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

    SenderRegistry& reg = registry();
    std::shared_ptr<NdiSender> sender;
    try {
        sender = std::make_shared<NdiSender>(*runtime, reg.runtime_calls, instance,
            FrameFormat { width, height, fps_n, fps_d == 0 ? 1u : fps_d }, key);
    } catch (...) {
        // Never made, so it does not own the instance yet.
        std::lock_guard calls(reg.runtime_calls);
        runtime->send_destroy(instance);
        throw;
    }
    std::shared_ptr<NdiSender> displaced;
    {
        std::lock_guard lock(reg.mutex);
        const auto [entry, inserted] = reg.senders.try_emplace(std::move(key), sender);
        // Another start for this id stored its sender after our stop: close
        // the displaced one so the registry stays its only owner.
        if (!inserted)
            displaced = std::exchange(entry->second, std::move(sender));
    }
    if (displaced)
        displaced->close();
    return {};
}

std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body, FrameDone done, std::optional<std::string_view> timecode)
{
    auto sender = checked_frame(id, body);
    if (!sender)
        return std::unexpected(std::move(sender.error()));
    auto stamp = frame_timecode(timecode);
    if (!stamp)
        return std::unexpected(std::move(stamp.error()));
    (*sender)->submit({ *body, std::move(done), *stamp });
    return {};
}

std::expected<void, std::string> ndi_frame(std::optional<std::string_view> id,
    std::optional<std::span<const std::byte>> body, std::optional<std::string_view> timecode)
{
    auto sender = checked_frame(id, body);
    if (!sender)
        return std::unexpected(std::move(sender.error()));
    auto stamp = frame_timecode(timecode);
    if (!stamp)
        return std::unexpected(std::move(stamp.error()));
    std::promise<FrameFate> answer;
    std::future<FrameFate> fate = answer.get_future();
    (*sender)->submit({ *body, [&answer](FrameFate f) { answer.set_value(f); }, *stamp }, WhenBusy::wait_for_room);
    switch (fate.get()) {
    case FrameFate::sent:
        return {};
    case FrameFate::dropped:
        return failure(frame_skipped);
    case FrameFate::discarded:
        break;
    }
    return failure(unknown_sender);
}

void ndi_stop(std::string_view id)
{
    stop_sender(id);
}

std::size_t ndi_stop_all()
{
    SenderRegistry& reg = registry();
    std::map<std::string, std::shared_ptr<NdiSender>, std::less<>> stopped;
    {
        std::lock_guard lock(reg.mutex);
        stopped.swap(reg.senders);
    }
    // Outside the registry lock, as for one sender: each waits for its send under way.
    for (const auto& [id, sender] : stopped)
        sender->close();
    return stopped.size();
}

} // namespace barsmith::ndi
