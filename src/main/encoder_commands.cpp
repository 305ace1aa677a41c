/*
 * Runs the encoder commands against the host's encoder service. Each asynchronous command checks
 * its arguments on the calling thread and returns an error at once, or hands the work to the
 * service and returns nothing. The service's callback then replies through the Answer, with
 * encoded chunks as base64 in JSON. Mov sessions write to a temporary file that encoder_save later
 * moves to where the user chooses. wait_for makes any asynchronous command block for its reply.
 */
#include "encoder_commands.hpp"

#include "arguments.hpp"
#include "base64.hpp"
#include "common/text.hpp"
#include "encoder_service.hpp"
#include "save_folders.hpp"
#include "shell/save_dialog.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include <charconv>
#include <cstdlib>
#include <future>

namespace barsmith {

namespace {

encode::EncoderService* service(CommandEnv& env)
{
    return env.encoders;
}

// The reply shape is {"chunks": [{"key", "index", "data"}]}, with each chunk's bytes
// base64-encoded.
json::Value chunks_value(const encode::Chunks& chunks)
{
    auto list = json::Value::array();
    for (auto const& chunk : chunks)
        list.push_back({ { "key", chunk.key }, { "index", chunk.index }, { "data", base64_encode(chunk.data) } });
    return { { "chunks", std::move(list) } };
}

// Only the three container codecs map here. Any other kind returns nullopt, so encoder_open goes
// on to its final kind error.
std::optional<encode::MovCodec> mov_codec(std::string_view kind)
{
    if (kind == "hap")
        return encode::MovCodec::Hap;
    if (kind == "hap_q")
        return encode::MovCodec::HapQ;
    if (kind == "prores_hq")
        return encode::MovCodec::ProResHq;
    return std::nullopt;
}

// A file of the host's own until the user saves it.
std::string unique_file_name()
{
    // The process id separates concurrent programs, the clock count separates runs, and the atomic
    // counter separates names made in the same tick, even on different threads.
    static std::atomic<unsigned> next { 0 };
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "barsmith-" + std::to_string(getpid()) + "-" + std::to_string(now) + "-" + std::to_string(next++) + ".mov";
}

// Adapts the service's chunk callback to an Answer: an error text passes through, and a chunk list
// becomes the JSON from chunks_value.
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
    auto kind = text_argument(request, "kind");
    if (!kind)
        return std::unexpected(kind.error());
    // Called by the service once the session exists. The reply carries the session id, the base64
    // codec description, and priming and frameSize as the service reports them.
    auto opened = [answer](std::expected<encode::Opened, std::string> opened) {
        if (!opened)
            return answer(std::unexpected(opened.error()));
        answer(json::Value { { "id", opened->id }, { "description", base64_encode(opened->description) }, { "priming", opened->priming },
            { "frameSize", opened->frame_size } });
    };
    if (*kind == "h264") {
        auto codec = text_argument(request, "codec");
        if (!codec)
            return std::unexpected(codec.error());
        // The codec string must name High profile at a level from 4 to 6.2. Anything else is
        // refused before a session opens.
        auto level = encode::high_profile_level(*codec);
        if (!level)
            return std::unexpected("H.264 codec " + std::string(*codec) + " is not High profile at levels 4 to 6.2");
        encode::H264Settings settings { .level = *level };
        // Reading stops at the first missing or out-of-range field. With width 0, the reply is
        // width's error and height is never checked.
        if (auto read = positive_arguments(request, { { "width", &settings.width }, { "height", &settings.height }, { "fpsN", &settings.fps_num }, { "fpsD", &settings.fps_den } });
            !read)
            return std::unexpected(read.error());
        auto bitrate = positive_argument(request, "bitrate");
        if (!bitrate)
            return std::unexpected(bitrate.error());
        settings.bitrate = *bitrate;
        encoders->open_video(settings, opened);
        return std::nullopt;
    }
    if (*kind == "aac") {
        encode::AacSettings settings;
        if (auto read = positive_arguments(request, { { "sampleRate", &settings.sample_rate }, { "channels", &settings.channels } }); !read)
            return std::unexpected(read.error());
        auto bitrate = positive_argument(request, "bitrate");
        if (!bitrate)
            return std::unexpected(bitrate.error());
        settings.bitrate = *bitrate;
        encoders->open_audio(settings, opened);
        return std::nullopt;
    }
    if (auto mov = mov_codec(*kind)) {
        encode::MovSettings settings;
        settings.codec = *mov;
        if (auto read = positive_arguments(request, { { "width", &settings.width }, { "height", &settings.height }, { "fpsN", &settings.fps_num }, { "fpsD", &settings.fps_den } });
            !read)
            return std::unexpected(read.error());
        auto const* audio = named_argument(request, "audio");
        // A missing or non-boolean audio argument means no audio track, not an error.
        settings.audio = audio && audio->is_boolean() && audio->get<bool>();
        // Refused here, before any file exists, in words the user can act on.
        if (auto problem = encode::mov_size_problem(settings.codec, settings.width, settings.height))
            return std::unexpected(*problem);
        // Without a temp_dir callback, the standard library's temporary folder is used.
        settings.path = (env.temp_dir ? env.temp_dir() : std::filesystem::temp_directory_path()) / unique_file_name();
        encoders->open_mov(settings, opened);
        return std::nullopt;
    }
    return std::unexpected(argument_error(request.command, "kind", "expected \"h264\", \"aac\", \"hap\", \"hap_q\" or \"prores_hq\""));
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
    // Index is 0 when the header is absent. from_chars must consume the whole text, so "12" gives
    // 12 while "12a" and "-3" are refused.
    std::int64_t index = 0;
    if (auto text = request_header(request, "index")) {
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), index);
        if (error != std::errc() || end != text->data() + text->size() || index < 0)
            return std::unexpected(std::string("header `index` is not a whole number"));
    }
    // Audio input ignores index and key. Any track value other than exactly "audio" takes the
    // video path.
    if (request_header(request, "track") == std::optional<std::string_view>("audio")) {
        encoders->encode_audio(*id, *body, chunks_answer(answer));
        return std::nullopt;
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
    auto id = text_argument(request, "id");
    if (!id)
        return std::unexpected(id.error());
    // The id is copied into the callback because the request's text may be gone by the time the
    // flush completes. The reply gains size only when the service reports a finished file for that
    // id.
    encoders->flush(std::string(*id), [answer, encoders, id = std::string(*id)](std::expected<encode::Chunks, std::string> chunks) {
        if (!chunks)
            return answer(std::unexpected(chunks.error()));
        auto reply = chunks_value(*chunks);
        if (auto file = encoders->finished_file(id))
            reply["size"] = file->second;
        answer(std::move(reply));
    });
    return std::nullopt;
}

Reply encoder_save(const CommandRequest& request, CommandEnv& env)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    if (!env.save_dialog)
        return std::unexpected(std::string("no save dialog available"));
    auto id = text_argument(request, "id");
    if (!id)
        return std::unexpected(id.error());
    // A session with no finished file returns the service's error text, and no dialog opens.
    auto file = encoders->finished_file(*id);
    if (!file)
        return std::unexpected(file.error());
    auto suggested = visible_ascii_header(request, "name").value_or("export.mov");
    auto choice = env.save_dialog->choose_save_path(suggested, env.save_folders ? env.save_folders->start_for(suggested) : std::filesystem::path());
    if (!choice)
        return std::unexpected(choice.error());
    if (!*choice)
        return json::Value(false);
    // A rename where the folder is on the same disk; a copy where it is not.
    std::error_code error;
    // Rename fails across file systems. In that case the file is copied with overwrite, and the
    // temporary file is removed only after the copy succeeds.
    std::filesystem::rename(file->first, **choice, error);
    if (error) {
        std::filesystem::copy_file(file->first, **choice, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return std::unexpected("cannot write " + (*choice)->string() + ": " + error.message());
        std::filesystem::remove(file->first, error);
    }
    if (env.save_folders)
        env.save_folders->saved(**choice);
    auto name = (*choice)->filename().string();
    // The reply is the file name the user chose, or true when that name is not valid Unicode.
    return text::is_valid_unicode(name) ? json::Value(name) : json::Value(true);
}

Reply encoder_close(const CommandRequest& request, CommandEnv& env)
{
    auto* encoders = service(env);
    if (!encoders)
        return std::unexpected(std::string("no encoder service"));
    auto id = text_argument(request, "id");
    if (!id)
        return std::unexpected(id.error());
    // Closing twice, or after the page's sessions were all ended, is no error.
    encoders->close(*id);
    return json::Value(nullptr);
}

Reply encoder_info(const CommandRequest&, CommandEnv& env)
{
    char const* webview = std::getenv("BARSMITH_WEBVIEW_ENCODERS");
    // The page keeps its own webview encoders when the host has no encoder service, or when the
    // variable is exactly "1".
    bool keep_webview = !env.encoders || (webview && std::string_view(webview) == "1");
    return json::Value { { "webviewEncoders", keep_webview } };
}

Reply wait_for(std::optional<Reply> (*run)(const CommandRequest&, CommandEnv&, const Answer&), const CommandRequest& request, CommandEnv& env)
{
    // The promise sits behind a shared pointer because std::function needs a copyable callable and
    // std::promise is move-only.
    auto promise = std::make_shared<std::promise<Reply>>();
    auto later = promise->get_future();
    // A reply returned at once, such as an argument error, passes straight back. Otherwise get
    // blocks until the service answers.
    if (auto now = run(request, env, [promise](Reply reply) { promise->set_value(std::move(reply)); }))
        return *now;
    return later.get();
}

}
