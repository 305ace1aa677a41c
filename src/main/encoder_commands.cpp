#include "encoder_commands.hpp"

#include "base64.hpp"
#include "encoder_service.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <future>

namespace barsmith {

namespace {

std::string argument_error(std::string_view command, std::string_view key, std::string_view problem)
{
    return "invalid argument `" + std::string(key) + "` of command `" + std::string(command) + "`: " + std::string(problem);
}

const json::Value* argument(const CommandRequest& request, std::string_view key)
{
    auto const* args = std::get_if<json::Value>(&request.payload);
    return args ? json::member(*args, key) : nullptr;
}

std::expected<std::string, std::string> text(const CommandRequest& request, std::string_view key)
{
    auto const* value = argument(request, key);
    if (!value)
        return std::unexpected(argument_error(request.command, key, "missing"));
    if (!value->is_string())
        return std::unexpected(argument_error(request.command, key, "expected text"));
    return value->get<std::string>();
}

std::expected<int, std::string> positive(const CommandRequest& request, std::string_view key)
{
    auto const* value = argument(request, key);
    if (!value)
        return std::unexpected(argument_error(request.command, key, "missing"));
    if (value->is_number()) {
        auto d = value->get<double>();
        if (d >= 1 && d <= 2147483647.0 && std::trunc(d) == d)
            return static_cast<int>(d);
    }
    return std::unexpected(argument_error(request.command, key, "expected a whole number from 1 to 2^31 − 1"));
}

encode::EncoderService* service(CommandEnv& env)
{
    return env.encoders;
}

json::Value chunks_value(const encode::Chunks& chunks)
{
    auto list = json::Value::array();
    for (auto const& chunk : chunks)
        list.push_back({ { "key", chunk.key }, { "index", chunk.index }, { "data", base64_encode(chunk.data) } });
    return { { "chunks", std::move(list) } };
}

encode::ChunksDone chunks_answer(const Answer& answer)
{
    return [answer](std::expected<encode::Chunks, std::string> chunks) {
        if (!chunks)
            return answer(std::unexpected(chunks.error()));
        answer(chunks_value(*chunks));
    };
}

}

std::optional<Reply> encoder_open(const CommandRequest& request, CommandEnv& env, const Answer& answer)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    auto kind = text(request, "kind");
    if (!kind)
        return std::unexpected(kind.error());
    auto opened = [answer](std::expected<encode::Opened, std::string> opened) {
        if (!opened)
            return answer(std::unexpected(opened.error()));
        answer(json::Value { { "id", opened->id }, { "description", base64_encode(opened->description) }, { "priming", opened->priming },
            { "frameSize", opened->frame_size } });
    };
    if (*kind == "h264") {
        auto codec = text(request, "codec");
        if (!codec)
            return std::unexpected(codec.error());
        auto level = encode::high_profile_level(*codec);
        if (!level)
            return std::unexpected("H.264 codec " + *codec + " is not High profile at levels 4 to 6.2");
        encode::H264Settings settings { .level = *level };
        for (auto [key, field] : { std::pair { "width", &settings.width }, { "height", &settings.height }, { "fpsN", &settings.fps_num },
                 { "fpsD", &settings.fps_den } }) {
            auto number = positive(request, key);
            if (!number)
                return std::unexpected(number.error());
            *field = *number;
        }
        auto bitrate = positive(request, "bitrate");
        if (!bitrate)
            return std::unexpected(bitrate.error());
        settings.bitrate = *bitrate;
        encoders->open_video(settings, opened);
        return std::nullopt;
    }
    if (*kind == "aac") {
        encode::AacSettings settings;
        for (auto [key, field] : { std::pair { "sampleRate", &settings.sample_rate }, { "channels", &settings.channels } }) {
            auto number = positive(request, key);
            if (!number)
                return std::unexpected(number.error());
            *field = *number;
        }
        auto bitrate = positive(request, "bitrate");
        if (!bitrate)
            return std::unexpected(bitrate.error());
        settings.bitrate = *bitrate;
        encoders->open_audio(settings, opened);
        return std::nullopt;
    }
    return std::unexpected(argument_error(request.command, "kind", "expected \"h264\" or \"aac\""));
}

std::optional<Reply> encoder_input(const CommandRequest& request, CommandEnv& env, const Answer& answer)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    auto body = raw_body(request);
    if (!body)
        return std::unexpected(std::string("expected raw body"));
    auto id = request_header(request, "id");
    if (!id)
        return std::unexpected(std::string("missing header `id`"));
    std::int64_t index = 0;
    if (auto text = request_header(request, "index")) {
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), index);
        if (error != std::errc() || end != text->data() + text->size() || index < 0)
            return std::unexpected(std::string("header `index` is not a whole number"));
    }
    bool key = request_header(request, "key") == std::optional<std::string_view>("1");
    encoders->encode(*id, *body, index, key, chunks_answer(answer));
    return std::nullopt;
}

std::optional<Reply> encoder_flush(const CommandRequest& request, CommandEnv& env, const Answer& answer)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    auto id = text(request, "id");
    if (!id)
        return std::unexpected(id.error());
    encoders->flush(*id, chunks_answer(answer));
    return std::nullopt;
}

Reply encoder_close(const CommandRequest& request, CommandEnv& env)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    auto id = text(request, "id");
    if (!id)
        return std::unexpected(id.error());
    // Closing twice, or after the page's sessions were all ended, is no error.
    encoders->close(*id);
    return json::Value(nullptr);
}

Reply encoder_info(const CommandRequest&, CommandEnv& env)
{
    char const* webview = std::getenv("BARSMITH_WEBVIEW_ENCODERS");
    bool keep_webview = !env.encoders || (webview && std::string_view(webview) == "1");
    return json::Value { { "webviewEncoders", keep_webview } };
}

Reply wait_for(std::optional<Reply> (*run)(const CommandRequest&, CommandEnv&, const Answer&), const CommandRequest& request, CommandEnv& env)
{
    auto promise = std::make_shared<std::promise<Reply>>();
    auto later = promise->get_future();
    if (auto now = run(request, env, [promise](Reply reply) { promise->set_value(std::move(reply)); }))
        return *now;
    return later.get();
}

}
