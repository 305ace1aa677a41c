// Barsmith's entry point: application context, shell, commands, event loop.

#include "app_context.hpp"
#include "commands.hpp"
#include "dispatch.hpp"

#include <cstdio>
#include <cstring>

#ifdef BARSMITH_TEST_HOOKS
#    include <cstdlib>
#endif

namespace {

#ifdef BARSMITH_TEST_HOOKS
// Test builds only: answers the save dialog from BARSMITH_TEST_SAVE_PATH
// (empty means cancel) so desktop tests need not drive the GTK dialog.
class EnvironmentSaveDialog final : public barsmith::shell::SaveDialog {
public:
    std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name) override
    {
        if (char const* log = std::getenv("BARSMITH_TEST_SAVE_LOG")) {
            if (FILE* file = std::fopen(log, "a")) {
                std::fprintf(file, "%.*s\n", static_cast<int>(suggested_name.size()), suggested_name.data());
                std::fclose(file);
            }
        }
        char const* path = std::getenv("BARSMITH_TEST_SAVE_PATH");
        if (!path || !*path)
            return std::optional<std::filesystem::path>();
        return std::optional<std::filesystem::path>(path);
    }
};
#endif

}

int main(int argc, char** argv)
{
    barsmith::shell::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            options.automation = barsmith::shell::Automation::Allowed;
        } else {
            std::fprintf(stderr, "usage: %s [--automation]\n", argv[0]);
            return 2;
        }
    }

    auto context = barsmith::build_app_context_on_large_stack();

    auto shell = barsmith::shell::Shell::create(std::move(context), options);
    if (!shell)
        barsmith::fatal("error while running Barsmith: " + shell.error());

    barsmith::CommandEnv env;
    env.save_dialog = &(*shell)->save_dialog();
    env.temp_dir = barsmith::platform_temp_dir;
#ifdef BARSMITH_TEST_HOOKS
    EnvironmentSaveDialog test_dialog;
    if (std::getenv("BARSMITH_TEST_SAVE_PATH"))
        env.save_dialog = &test_dialog;
#endif

    (*shell)->set_invoke_handler([&env](barsmith::shell::InvokeCall const& call) {
        auto reply = barsmith::handle_bridge_call({ call.command, call.headers, call.raw, call.body }, env);
        return barsmith::shell::InvokeResult { reply.ok, std::move(reply.body) };
    });

    if (auto ran = (*shell)->run(); !ran)
        barsmith::fatal("error while running Barsmith: " + ran.error());
    return 0;
}
