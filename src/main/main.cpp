// Barsmith's entry point: application context, shell, commands, event loop.

#include "app_context.hpp"
#include "command_line.hpp"
#include "commands.hpp"
#include "dispatch.hpp"
#include "encoder_service.hpp"
#include "file_io.hpp"
#include "ndi_service.hpp"
#include "page_loss_log.hpp"
#include "return_service.hpp"
#include "save_folders.hpp"
#include "shell/user_folders.hpp"

#include <chrono>
#include <cstdio>

#ifdef BARSMITH_TEST_HOOKS
#    include <cstdlib>
#    include <fstream>
#endif

namespace {

#ifdef BARSMITH_TEST_HOOKS
// Test builds only: answers the save dialog from the file named by
// BARSMITH_TEST_SAVE_ANSWER (its content is the chosen path; a missing or
// empty file means cancel) and appends each suggested name to the file named
// by BARSMITH_TEST_SAVE_LOG, and the folder the dialog would open in to
// BARSMITH_TEST_SAVE_FOLDERS, so desktop tests need not drive the GTK dialog.
class TestSaveDialog final : public barsmith::shell::SaveDialog {
public:
    std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name, const std::filesystem::path& start_folder) override
    {
        if (char const* log = std::getenv("BARSMITH_TEST_SAVE_LOG")) {
            std::ofstream(log, std::ios::app) << suggested_name << '\n';
        }
        if (char const* log = std::getenv("BARSMITH_TEST_SAVE_FOLDERS")) {
            std::ofstream(log, std::ios::app) << start_folder.string() << '\n';
        }
        std::string answer;
        if (char const* answer_file = std::getenv("BARSMITH_TEST_SAVE_ANSWER"))
            std::getline(std::ifstream(answer_file), answer);
        if (answer.empty())
            return std::optional<std::filesystem::path>();
        return std::optional<std::filesystem::path>(answer);
    }
};
#endif

}

int main(int argc, char** argv)
{
    // --help and --version answer before any toolkit starts, so they need no display.
    auto command_line = barsmith::parse_command_line({ argv + (argc > 0 ? 1 : 0), argv + argc });
    if (!command_line) {
        std::fprintf(stderr, "barsmith: %s\nTry 'barsmith --help' for the accepted options.\n", command_line.error().c_str());
        return barsmith::usage_error_status;
    }
    if (command_line->action != barsmith::StartAction::Run) {
        auto config = barsmith::app_config();
        auto text = command_line->action == barsmith::StartAction::PrintHelp ? barsmith::help_text(config) : barsmith::version_text(config);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    auto options = command_line->shell;
    options.diagnostics_log = (barsmith::platform_temp_dir() / "barsmith-diag.log").string();

    auto context = barsmith::build_app_context_on_large_stack();

    auto shell = barsmith::shell::Shell::create(std::move(context), options);
    if (!shell)
        barsmith::fatal("error while running Barsmith: " + shell.error());

    barsmith::SaveFolders save_folders(barsmith::shell::user_folder);
    barsmith::CommandEnv env;
    env.save_dialog = &(*shell)->save_dialog();
    env.save_folders = &save_folders;
    env.temp_dir = barsmith::platform_temp_dir;
    barsmith::encode::EncoderService encoders;
    env.encoders = &encoders;
#ifdef BARSMITH_TEST_HOOKS
    TestSaveDialog test_dialog;
    if (std::getenv("BARSMITH_TEST_SAVE_ANSWER"))
        env.save_dialog = &test_dialog;
#endif

    (*shell)->set_invoke_handler([&env](std::shared_ptr<const barsmith::shell::InvokeCall> call, barsmith::shell::InvokeAnswer answer) {
        // The answer holds the call: a frame's bytes must outlive its send.
        barsmith::handle_bridge_call({ call->command, call->headers, call->raw, call->bytes() }, env,
            [call, answer = std::move(answer)](barsmith::BridgeReply reply) {
                answer(barsmith::shell::InvokeResult { reply.ok, std::move(reply.body) });
            });
    });

    // What the return check refuses from the runtime goes to the diagnostics log.
    barsmith::ndi::set_return_log([](std::string_view line) { barsmith::diag(line, barsmith::platform_temp_dir()); });

    // The page that started the senders is gone: none may stay on the network,
    // and the new page starts its own only after this.
    (*shell)->set_web_process_loss_handler([&encoders](barsmith::shell::WebProcessLossReport const& report) {
        barsmith::ndi::return_stop();
        std::size_t stopped = barsmith::ndi::ndi_stop_all();
        // Its encoders would never be closed either.
        encoders.close_all();
        barsmith::diag(barsmith::page_loss_line(std::chrono::system_clock::now(), report, stopped), barsmith::platform_temp_dir());
    });

    auto ran = (*shell)->run();
    // Every thread that calls into the runtime ends here, before the static
    // objects of the program and of the runtime's library are destroyed:
    // a sender still sending then would use them after their end.
    barsmith::ndi::return_stop();
    barsmith::ndi::ndi_stop_all();
    encoders.close_all();
    if (!ran)
        barsmith::fatal("error while running Barsmith: " + ran.error());
    return 0;
}
