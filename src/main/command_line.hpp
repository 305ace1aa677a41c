#pragma once

#include "shell/shell.hpp"

#include <expected>
#include <span>
#include <string>

namespace barsmith {

enum class StartAction {
    Run,
    PrintHelp,
    PrintVersion,
};

struct CommandLine {
    StartAction action { StartAction::Run };
    shell::ShellOptions shell;
};

// Reads the program's flags (the arguments after the program name). Any
// argument that is not a known flag is an error, whatever else is given;
// otherwise --help wins over --version, which wins over running.
std::expected<CommandLine, std::string> parse_command_line(std::span<char const* const> args);

// "Barsmith 0.1.0" followed by a line feed.
std::string version_text(shell::AppConfig const& config);

// The usage line, the version and every flag with what it does.
std::string help_text(shell::AppConfig const& config);

// The process exit status for a command line that could not be read.
inline constexpr int usage_error_status = 2;

}
