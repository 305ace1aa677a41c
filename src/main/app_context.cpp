#include "app_context.hpp"

#include "embedded.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pthread.h>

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
    std::string entry_path = "/" + config.entry;
    bool has_entry = false;
    for (auto const& file : files)
        has_entry = has_entry || file.path == entry_path;
    if (!has_entry)
        return std::unexpected("the embedded front end has no " + config.entry);

    shell::AppContext context;
    context.config = std::move(config);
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

namespace {

struct ContextJob {
    std::optional<std::expected<shell::AppContext, std::string>> result;
};

void* build_context_thread(void* job_pointer) noexcept
{
    auto* job = static_cast<ContextJob*>(job_pointer);
    try {
        job->result = build_app_context();
    } catch (std::exception const& error) {
        job->result = std::unexpected(std::string(error.what()));
    } catch (...) {
        job->result = std::unexpected(std::string("unknown error"));
    }
    return nullptr;
}

}

shell::AppContext build_app_context_on_large_stack()
{
    constexpr size_t stack_size = 8 * 1024 * 1024;
    ContextJob job;
    pthread_attr_t attributes;
    pthread_t thread;
    bool created = pthread_attr_init(&attributes) == 0;
    if (created) {
        created = pthread_attr_setstacksize(&attributes, stack_size) == 0
            && pthread_create(&thread, &attributes, build_context_thread, &job) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!created)
        fatal("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result)
        fatal("creating the application context failed: " + (job.result ? job.result->error() : std::string("no result")));
    return std::move(**job.result);
}

}
