/*
 * Tests parse_command_line, version_text and help_text. It checks which flags are accepted, what
 * start action and automation setting they produce, and how any other argument is refused by name.
 * The help test also parses every flag it looks for in the help text, so the parser and the help
 * cannot drift apart.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace barsmith;

namespace {

using Args = std::vector<char const*>;

// A small wrapper, so a braced list of C strings can be passed straight in.
std::expected<CommandLine, std::string> parse(Args const& args)
{
    return parse_command_line(args);
}

std::string joined(Args const& args)
{
    // Each argument is bracketed in the trace label, so an empty argument shows as [] instead of
    // vanishing.
    std::string text = "args:";
    for (char const* arg : args)
        text += std::string(" [") + arg + "]";
    return text;
}

shell::AppConfig config()
{
    shell::AppConfig config;
    config.product_name = "Barsmith";
    config.version = { 0, 1, 0 };
    return config;
}

TEST(CommandLine, AcceptedFlagsChooseWhatTheProgramDoes)
{
    struct Case {
        Args args;
        StartAction action;
        shell::Automation automation;
    };
    // --version followed by --help gives PrintHelp. --automation is independent of the action, and
    // repeating it is no error.
    Case const cases[] = {
        { {}, StartAction::Run, shell::Automation::Off },
        { { "--automation" }, StartAction::Run, shell::Automation::Allowed },
        { { "--version" }, StartAction::PrintVersion, shell::Automation::Off },
        { { "--help" }, StartAction::PrintHelp, shell::Automation::Off },
        { { "--version", "--help" }, StartAction::PrintHelp, shell::Automation::Off },
        { { "--automation", "--version" }, StartAction::PrintVersion, shell::Automation::Allowed },
        { { "--automation", "--automation" }, StartAction::Run, shell::Automation::Allowed },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(joined(c.args));
        auto parsed = parse(c.args);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->action, c.action);
        EXPECT_EQ(parsed->shell.automation, c.automation);
    }
}

// A typo must never start the window or be dropped silently, even next to --help.
TEST(CommandLine, AnyOtherArgumentIsRejectedByName)
{
    struct Case {
        Args args;
        char const* message;
    };
    // An unknown option is reported even after --help. A word without a dash, even an empty one,
    // is reported as an unexpected argument rather than an unknown option.
    Case const cases[] = {
        { { "--bogus" }, "unknown option '--bogus'" },
        { { "-h" }, "unknown option '-h'" },
        { { "--automation=1" }, "unknown option '--automation=1'" },
        { { "--Help" }, "unknown option '--Help'" },
        { { "--help", "--bogus" }, "unknown option '--bogus'" },
        { { "--automation", "project.json" }, "unexpected argument 'project.json'" },
        { { "" }, "unexpected argument ''" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(joined(c.args));
        auto parsed = parse(c.args);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.message);
    }
}

TEST(CommandLine, VersionTextIsNameAndVersionOnOneLine)
{
    EXPECT_EQ(version_text(config()), "Barsmith 0.1.0\n");
    auto later = config();
    later.version = { 1, 12, 3 };
    EXPECT_EQ(version_text(later), "Barsmith 1.12.3\n");
}

TEST(CommandLine, HelpNamesTheProgramVersionAndEveryAcceptedFlag)
{
    auto help = help_text(config());
    EXPECT_TRUE(help.starts_with("Usage: barsmith [OPTION]...\n")) << help;
    EXPECT_NE(help.find("\nBarsmith 0.1.0\n"), std::string::npos) << help;
    // Each flag must both parse and appear at the start of a line, indented by two spaces and
    // followed by a space. A flag the help lists but the parser rejects fails, and so does an
    // accepted flag the help leaves out.
    for (char const* flag : { "--automation", "--version", "--help" }) {
        auto listed = parse({ flag });
        EXPECT_TRUE(listed) << flag;
        EXPECT_NE(help.find(std::string("\n  ") + flag + " "), std::string::npos) << flag << " missing from\n"
                                                                                  << help;
    }
    EXPECT_TRUE(help.ends_with("\n"));
}

}
