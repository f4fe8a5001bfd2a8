// The command line: --help and --version answered, anything else refused
// with the usual status 2, nothing at all opens the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace qinvara {
namespace {

using Action = CommandLine::Action;

struct Case {
    std::vector<std::string> arguments;
    Action action;
    int exitStatus;
    const char* says;  // a part of what is printed
};

TEST(CommandLine, AnswersHelpAndVersionAndRefusesEverythingElse) {
    const Case cases[] = {
        {{}, Action::Run, 0, ""},
        {{"--help"}, Action::Answer, 0, "Usage: qinvara [OPTION]"},
        {{"-h"}, Action::Answer, 0, "--version  show the version and exit"},
        {{"--version"}, Action::Answer, 0, "qinvara 1.0\n"},
        {{"--verbose"}, Action::Refuse, 2, "unrecognized option '--verbose'"},
        {{"-x"}, Action::Refuse, 2, "unrecognized option '-x'"},
        {{"--"}, Action::Refuse, 2, "unrecognized option '--'"},
        {{"search words"}, Action::Refuse, 2, "unexpected argument 'search words'"},
        {{"-"}, Action::Refuse, 2, "unexpected argument '-'"},
        {{"--help", "more"}, Action::Refuse, 2, "unexpected argument 'more'"},
        {{"--version", "--help"}, Action::Refuse, 2, "unexpected argument '--help'"},
        // GTK's own options are not taken: the window is the program's alone.
        {{"--display=:1"}, Action::Refuse, 2, "unrecognized option '--display=:1'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine command = ReadCommandLine(c.arguments);
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.exitStatus, c.exitStatus);
        EXPECT_NE(command.text.find(c.says), std::string::npos) << command.text;
        if (c.action == Action::Refuse)
            EXPECT_NE(command.text.find("Try 'qinvara --help'"), std::string::npos);
        if (c.action != Action::Run) EXPECT_EQ(command.text.back(), '\n');
    }
}

}  // namespace
}  // namespace qinvara
