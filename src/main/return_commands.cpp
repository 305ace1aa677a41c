/*
 * Answers the return check's commands by calling the return service and turning its results into
 * replies. Failures from the service pass through as their error text. return_status_json maps
 * each figure to the camelCase key the page reads. run_return_log combines the save dialog, the
 * remembered save folders and the service, and starts logging only while a check is running.
 */
#include "return_commands.hpp"

#include "arguments.hpp"
#include "base64.hpp"
#include "return_service.hpp"
#include "save_folders.hpp"
#include "shell/save_dialog.hpp"

#include <cmath>

namespace barsmith {

namespace {

json::Value optional_number(const std::optional<double>& value)
{
    // Missing and non-finite values such as NaN or infinity become null for the page; 0.0 stays 0.
    if (!value || !std::isfinite(*value))
        return nullptr;
    return *value;
}

} // namespace

json::Value return_status_json(const ndi::ReturnStatus& status)
{
    const ndi::ReturnFigures& f = status.figures;
    json::Value reply = {
        { "running", status.running },
        { "source", status.source },
        { "frames", f.frames },
        { "codedFrames", f.coded_frames },
        { "codeSeen", f.code_seen },
        { "latencyMs", optional_number(f.latency_ms) },
        { "latencyFrames", optional_number(f.latency_frames) },
        { "dropped", f.dropped },
        { "repeated", f.repeated },
        { "exact", f.exact ? json::Value(*f.exact) : json::Value(nullptr) },
        // An exact picture has no finite PSNR: null.
        { "psnr", optional_number(f.psnr_db) },
        { "sentWidth", f.sent_width },
        { "sentHeight", f.sent_height },
        { "width", f.width },
        { "height", f.height },
        { "scaleX", f.scale_x },
        { "scaleY", f.scale_y },
        { "offsetX", f.offset_x },
        { "offsetY", f.offset_y },
        { "cropped", f.cropped },
        { "levels", f.levels },
        { "arrivalFps", f.arrival_fps },
        { "jitterMs", f.jitter_ms },
        { "refused", status.refused },
        { "refusal", status.refusal },
    };
    // The thumbnail key is present only when the service supplied pixels. Its RGBA bytes travel as
    // base64 text, so 4 bytes become 8 characters.
    if (!status.thumbnail.empty()) {
        reply["thumbnail"] = {
            { "width", status.thumbnail_width },
            { "height", status.thumbnail_height },
            { "rgba", base64_encode(std::as_bytes(std::span(status.thumbnail))) },
        };
    }
    return reply;
}

Reply run_return_sources(const CommandRequest&, CommandEnv&)
{
    auto sources = ndi::return_sources();
    if (!sources)
        return std::unexpected(sources.error());
    return json::Value(*sources);
}

Reply run_return_start(const CommandRequest& request, CommandEnv&)
{
    auto source = text_argument(request, "source");
    if (!source)
        return std::unexpected(source.error());
    auto started = ndi::return_start(*source);
    if (!started)
        return std::unexpected(started.error());
    return json::Value(nullptr);
}

Reply run_return_stop(const CommandRequest&, CommandEnv&)
{
    ndi::return_stop();
    return json::Value(nullptr);
}

Reply run_return_log(const CommandRequest&, CommandEnv& env)
{
    // Both checks come before the dialog opens, so the user is never asked for a path that cannot
    // be used.
    if (!env.save_dialog)
        return std::unexpected(std::string("no save dialog available"));
    if (!ndi::return_status().running)
        return std::unexpected(std::string("no return is being checked"));
    const std::filesystem::path start = env.save_folders ? env.save_folders->start_for("barsmith-return.csv") : std::filesystem::path();
    auto chosen = env.save_dialog->choose_save_path("barsmith-return.csv", start);
    if (!chosen)
        return std::unexpected(chosen.error());
    if (!*chosen)
        return json::Value(false);
    auto logging = ndi::return_log_to(**chosen);
    if (!logging)
        return std::unexpected(logging.error());
    // The folder is remembered only after logging has started, so a path that failed does not
    // become the next dialog's start.
    if (env.save_folders)
        env.save_folders->saved(**chosen);
    // Only the file name goes back: "/tmp/run.csv" gives "run.csv".
    return json::Value((*chosen)->filename().string());
}

Reply run_return_status(const CommandRequest&, CommandEnv&)
{
    return return_status_json(ndi::return_status());
}

} // namespace barsmith
