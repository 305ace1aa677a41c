/*
 * Gives the application's window settings and builds the shell context from the embedded front
 * end: its files, served by path, and its icons. The build runs on a thread with an 8 MiB stack,
 * and any failure ends the process with a message.
 */
#include "app_context.hpp"

#include "embedded.hpp"
#include "large_stack.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace barsmith {

shell::AppConfig app_config()
{
    return shell::AppConfig {
        .product_name = "Barsmith",
        .version = { 0, 1, 0 },
        .identifier = "io.barsmith.Barsmith",
        .entry = "index.html",
        .window = {
            .label = "main",
            .title = "Barsmith",
            .width = 1440,
            .height = 900,
            .min_width = 960,
            .min_height = 620,
        },
    };
}

std::expected<shell::AppContext, std::string> build_app_context()
{
    auto files = embedded_front_end();
    auto config = app_config();
    // Embedded paths begin with a slash, so "index.html" is looked for as "/index.html".
    std::string entry_path = "/" + config.entry;
    bool has_entry = false;
    for (auto const& file : files)
        has_entry = has_entry || file.path == entry_path;
    if (!has_entry)
        return std::unexpected("the embedded front end has no " + config.entry);

    shell::AppContext context;
    context.config = std::move(config);
    // A path that serve_embedded cannot serve gives no asset.
    context.assets = [files](std::string_view path) -> std::optional<shell::Asset> {
        auto served = serve_embedded(files, path);
        if (!served)
            return std::nullopt;
        return shell::Asset { std::string(served->content_type), std::move(served->bytes) };
    };
    for (auto const& icon : embedded_icons())
        context.icons.push_back(icon.data);
    return context;
}

void fatal(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

shell::AppContext build_app_context_on_large_stack()
{
    std::optional<std::expected<shell::AppContext, std::string>> result;
    // Exceptions are caught inside the thread and turned into error strings, so none escapes it.
    // result stays empty if the body never ran.
    bool ran = run_on_thread_with_stack(8 * 1024 * 1024, [&result] {
        try {
            result = build_app_context();
        } catch (std::exception const& error) {
            result = std::unexpected(std::string(error.what()));
        } catch (...) {
            result = std::unexpected(std::string("unknown error"));
        }
    });
    if (!ran)
        fatal("unable to create thread with 8MiB stack");
    // Both an empty result and an error end the process, so only a built context is returned.
    if (!result || !*result)
        fatal("creating the application context failed: " + (result ? result->error() : std::string("no result")));
    return std::move(**result);
}

}
