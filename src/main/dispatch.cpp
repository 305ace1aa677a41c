#include "dispatch.hpp"

#include "arguments.hpp"
#include "barsmith/host_protocol.hpp"
#include "commands.hpp"
#include "common/text.hpp"
#include "encoder_commands.hpp"
#include "ndi_service.hpp"
#include "return_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace barsmith {

namespace {

Reply run_export_blob(const CommandRequest& request, CommandEnv& env)
{
    if (!env.save_dialog)
        return std::unexpected(std::string("no save dialog available"));
    // A caller that sends `reply: name` learns the name the file was written under.
    auto written = request_header(request, "reply") == std::optional<std::string_view>("name") ? WrittenReply::FileName : WrittenReply::True;
    return export_blob(visible_ascii_header(request, "name"), raw_body(request), *env.save_dialog, env.save_folders, written);
}

Reply run_diag(const CommandRequest& request, CommandEnv& env)
{
    auto msg = text_argument(request, "msg");
    if (!msg)
        return std::unexpected(msg.error());
    if (env.temp_dir)
        diag(*msg, env.temp_dir());
    return json::Value(nullptr);
}

Reply run_ndi_status(const CommandRequest&, CommandEnv&)
{
    return json::Value(ndi::ndi_status());
}

Reply run_ndi_start(const CommandRequest& request, CommandEnv&)
{
    auto id = text_argument(request, "id");
    if (!id)
        return std::unexpected(id.error());
    auto name = text_argument(request, "name");
    if (!name)
        return std::unexpected(name.error());
    std::array<std::uint32_t, 4> numbers {};
    constexpr std::array<std::string_view, 4> number_keys { "width", "height", "fpsN", "fpsD" };
    for (size_t i = 0; i < numbers.size(); ++i) {
        auto number = u32_argument(request, number_keys[i]);
        if (!number)
            return std::unexpected(number.error());
        numbers[i] = *number;
    }
    auto started = ndi::ndi_start(*id, *name, numbers[0], numbers[1], numbers[2], numbers[3]);
    if (!started)
        return std::unexpected(started.error());
    return json::Value(nullptr);
}

Reply run_ndi_frame(const CommandRequest& request, CommandEnv&)
{
    // The service applies the header-text rule to the id itself.
    auto sent = ndi::ndi_frame(request_header(request, "id"), raw_body(request), request_header(request, "timecode"));
    if (!sent)
        return std::unexpected(sent.error());
    return json::Value(nullptr);
}

// What became of a frame, as the page hears it: null once the runtime has
// it, "skipped" when a newer frame replaced it while it waited for its
// sender (the page counts it as a frame the host was too busy for).
Reply frame_reply(ndi::FrameFate fate)
{
    switch (fate) {
    case ndi::FrameFate::sent:
        return json::Value(nullptr);
    case ndi::FrameFate::dropped:
        return json::Value("skipped");
    case ndi::FrameFate::discarded:
        break;
    }
    // Stopped or replaced before the frame went out.
    return std::unexpected(std::string("unknown NDI sender"));
}

std::optional<Reply> run_ndi_frame_later(const CommandRequest& request, CommandEnv&, const Answer& answer)
{
    auto queued = ndi::ndi_frame(
        request_header(request, "id"), raw_body(request),
        [answer](ndi::FrameFate fate) { answer(frame_reply(fate)); }, request_header(request, "timecode"));
    if (!queued)
        return std::unexpected(queued.error());
    return std::nullopt;
}

Reply run_ndi_stop(const CommandRequest& request, CommandEnv&)
{
    auto id = text_argument(request, "id");
    if (!id)
        return std::unexpected(id.error());
    ndi::ndi_stop(*id);
    return json::Value(nullptr);
}

struct CommandEntry {
    std::string_view name;
    Reply (*run)(const CommandRequest&, CommandEnv&);
    // Set for a command that can answer later: it returns nothing when it will.
    std::optional<Reply> (*run_later)(const CommandRequest&, CommandEnv&, const Answer&) = nullptr;
};

// Encoder commands answer from their session's thread; a caller that needs
// the reply at once waits for it.
template <std::optional<Reply> (*run)(const CommandRequest&, CommandEnv&, const Answer&)>
Reply waiting(const CommandRequest& request, CommandEnv& env)
{
    return wait_for(run, request, env);
}

namespace names = protocol::commands;

constexpr std::array<CommandEntry, names::all.size()> commands { {
    { names::export_blob, run_export_blob },
    { names::diag, run_diag },
    { names::ndi_status, run_ndi_status },
    { names::ndi_start, run_ndi_start },
    { names::ndi_frame, run_ndi_frame, run_ndi_frame_later },
    { names::ndi_stop, run_ndi_stop },
    { names::encoder_open, waiting<encoder_open>, encoder_open },
    { names::encoder_input, waiting<encoder_input>, encoder_input },
    { names::encoder_flush, waiting<encoder_flush>, encoder_flush },
    { names::encoder_close, encoder_close },
    { names::encoder_info, encoder_info },
    { names::encoder_save, encoder_save },
    { names::return_sources, run_return_sources },
    { names::return_start, run_return_start },
    { names::return_stop, run_return_stop },
    { names::return_status, run_return_status },
    { names::return_log, run_return_log },
} };

// Every command the page may call is served here, and nothing else is: the
// sizes match, so each declared name found once means a table of just those.
static_assert([] {
    for (auto name : names::all) {
        if (std::ranges::count(commands, name, &CommandEntry::name) != 1)
            return false;
    }
    return true;
}(),
    "the command table must serve each command of protocol/host.json once");

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::optional<std::string_view> request_header(const CommandRequest& request, std::string_view name)
{
    auto it = request.headers.find(name);
    if (it == request.headers.end())
        return std::nullopt;
    return std::string_view(it->second);
}

std::optional<std::string_view> visible_ascii_header(const CommandRequest& request, std::string_view name)
{
    auto value = request_header(request, name);
    if (!value || !text::is_header_text(*value))
        return std::nullopt;
    return value;
}

std::optional<std::span<const std::byte>> raw_body(const CommandRequest& request)
{
    if (auto const* body = std::get_if<std::span<const std::byte>>(&request.payload))
        return *body;
    return std::nullopt;
}

Reply dispatch(const CommandRequest& request, CommandEnv& env)
{
    for (auto const& entry : commands) {
        if (entry.name == request.command)
            return entry.run(request, env);
    }
    return std::unexpected("command `" + std::string(request.command) + "` not found");
}

std::optional<Reply> dispatch(const CommandRequest& request, CommandEnv& env, const Answer& answer)
{
    for (auto const& entry : commands) {
        if (entry.name == request.command && entry.run_later)
            return entry.run_later(request, env, answer);
    }
    return dispatch(request, env);
}

std::expected<std::string, std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::unexpected(std::string("truncated percent escape"));
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::unexpected(std::string("invalid percent escape"));
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

namespace {

BridgeReply bridge_reply(Reply reply)
{
    if (!reply)
        return BridgeReply { false, std::move(reply.error()) };
    return BridgeReply { true, json::encode(*reply) };
}

// Nothing when the reply goes to `later` (given only by a caller that can take it so).
std::optional<BridgeReply> decode_and_dispatch(const BridgeCall& call, CommandEnv& env, const BridgeAnswer* later)
{
    auto fail = [](std::string text) { return BridgeReply { false, std::move(text) }; };

    auto command = percent_decode(call.command);
    if (!command)
        return fail("malformed command name: " + command.error());

    CommandRequest request { .command = *command, .payload = json::Value(nullptr), .headers = {} };

    if (!call.headers.empty()) {
        auto headers_text = percent_decode(call.headers);
        if (!headers_text)
            return fail("malformed request headers: " + headers_text.error());
        auto headers = json::parse(*headers_text);
        if (!headers || !headers->is_object())
            return fail("malformed request headers");
        for (auto const& [key, value] : headers->get_ref<const json::Object&>()) {
            // A header whose value is not text counts as absent.
            if (!value.is_string())
                continue;
            std::string lower = key;
            for (char& c : lower) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            request.headers.insert_or_assign(std::move(lower), value.get<std::string>());
        }
    }

    if (call.raw) {
        request.payload = call.body;
    } else {
        std::string_view text(reinterpret_cast<const char*>(call.body.data()), call.body.size());
        if (text.empty()) {
            request.payload = json::Value::object();
        } else {
            auto args = json::parse(text);
            if (!args)
                return fail("malformed arguments: " + args.error());
            request.payload = std::move(*args);
        }
    }

    if (!later)
        return bridge_reply(dispatch(request, env));
    std::optional<Reply> now = dispatch(request, env, [answer = *later](Reply reply) { answer(bridge_reply(std::move(reply))); });
    if (!now)
        return std::nullopt;
    return bridge_reply(std::move(*now));
}

// The one place where the JSON library's exceptions stop: parsing reports
// errors as values, but a wrongly typed access or a reply that cannot be
// encoded throws, and the page must hear that as an error text.
std::optional<BridgeReply> guarded_call(const BridgeCall& call, CommandEnv& env, const BridgeAnswer* later)
{
    try {
        return decode_and_dispatch(call, env, later);
    } catch (const nlohmann::json::exception& error) {
        return BridgeReply { false, std::string("JSON error: ") + error.what() };
    }
}

}

BridgeReply handle_bridge_call(const BridgeCall& call, CommandEnv& env)
{
    return *guarded_call(call, env, nullptr);
}

void handle_bridge_call(const BridgeCall& call, CommandEnv& env, const BridgeAnswer& answer)
{
    if (auto now = guarded_call(call, env, &answer))
        answer(std::move(*now));
}

}
