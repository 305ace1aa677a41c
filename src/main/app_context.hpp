#pragma once

#include "shell/shell.hpp"

#include <expected>
#include <string>

namespace barsmith {

// The fixed application configuration: name, version, identifier, entry
// document and the one window.
shell::AppConfig app_config();

// The configuration plus the embedded files and icons, ready for the shell.
std::expected<shell::AppContext, std::string> build_app_context();

// Runs build_app_context on a one-shot thread with an 8 MiB stack and waits
// for it. Stops the process with a fatal message when either step fails.
shell::AppContext build_app_context_on_large_stack();

[[noreturn]] void fatal(std::string_view message);

}
