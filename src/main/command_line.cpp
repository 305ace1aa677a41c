/*
 * Turns the program's flags into a start action and shell options, and builds the version and help
 * texts from the app configuration. The help lists the flags table, while the parser checks each
 * flag by its own comparison, so a flag must be added to both.
 */
#include "command_line.hpp"

#include <array>
#include <string_view>

namespace barsmith {

namespace {

struct Flag {
    std::string_view name;
    std::string_view help;
};

constexpr std::array flags {
    Flag { "--automation", "let WebKitWebDriver drive the program (used by the desktop tests)" },
    Flag { "--version", "print the name and version, then exit" },
    Flag { "--help", "print this help, then exit" },
};

constexpr std::size_t flag_column = 16;

}

std::expected<CommandLine, std::string> parse_command_line(std::span<char const* const> args)
{
    CommandLine result;
    bool help = false;
    bool version = false;
    for (char const* raw : args) {
        // A null entry becomes empty text, which then fails as an unexpected argument.
        std::string_view arg = raw ? raw : "";
        if (arg == "--automation") {
            result.shell.automation = shell::Automation::Allowed;
        } else if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg.starts_with("-")) {
            // The first unknown flag or stray argument ends parsing, so nothing after it is read.
            return std::unexpected("unknown option '" + std::string(arg) + "'");
        } else {
            return std::unexpected("unexpected argument '" + std::string(arg) + "'");
        }
    }
    // Help is checked before version, so "--version --help" prints the help.
    if (help)
        result.action = StartAction::PrintHelp;
    else if (version)
        result.action = StartAction::PrintVersion;
    return result;
}

std::string version_text(shell::AppConfig const& config)
{
    auto const& v = config.version;
    return config.product_name + " " + std::to_string(v.major) + "." + std::to_string(v.minor) + "."
        + std::to_string(v.micro) + "\n";
}

std::string help_text(shell::AppConfig const& config)
{
    std::string text = "Usage: barsmith [OPTION]...\n";
    text += version_text(config);
    text += "A test-pattern generator for video production. Without options it opens its window.\n\nOptions:\n";
    for (auto const& flag : flags) {
        text += "  ";
        text += flag.name;
        // Pads each name out to flag_column characters, so each name must stay shorter than that.
        // For example, "--help" is followed by 10 spaces.
        text.append(flag_column - flag.name.size(), ' ');
        text += flag.help;
        text += '\n';
    }
    return text;
}

}
