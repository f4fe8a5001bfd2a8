// The command line: --help and --version answered, words taken as a query,
// options refused with the usual status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace qinvara {
namespace {

using Action = CommandLine::Action;
using Words = std::vector<std::string>;

struct Case {
    std::vector<std::string> arguments;
    Action action;
    int exitStatus;
    const char* says;  // a part of what is printed
    Words words;       // the query's words
};

TEST(CommandLine, AnswersHelpAndVersionTakesWordsAndRefusesOtherOptions) {
    const Case cases[] = {
        {{}, Action::Run, 0, "", {}},
        {{"--help"}, Action::Answer, 0, "Usage: qinvara [OPTION] [--] [WORD...]", {}},
        {{"-h"}, Action::Answer, 0, "--version  show the version and exit", {}},
        {{"--version"}, Action::Answer, 0, "qinvara 1.0\n", {}},
        {{"--gapplication-service"}, Action::Serve, 0, "", {}},
        // Words, in their order, each as given.
        {{"关键词"}, Action::Run, 0, "", {"关键词"}},
        {{"word1", "word2"}, Action::Run, 0, "", {"word1", "word2"}},
        {{"search words"}, Action::Run, 0, "", {"search words"}},
        {{"-"}, Action::Run, 0, "", {"-"}},
        {{""}, Action::Run, 0, "", {""}},
        // A lone "--" ends the options; a second one is a word.
        {{"--"}, Action::Run, 0, "", {}},
        {{"--", "-x", "--help"}, Action::Run, 0, "", {"-x", "--help"}},
        {{"a", "--", "b"}, Action::Run, 0, "", {"a", "b"}},
        {{"--", "--"}, Action::Run, 0, "", {"--"}},
        // Options that are not the program's, wherever they stand.
        {{"--verbose"}, Action::Refuse, 2, "unrecognized option '--verbose'", {}},
        {{"-x"}, Action::Refuse, 2, "unrecognized option '-x'", {}},
        {{"word", "-x"}, Action::Refuse, 2, "unrecognized option '-x'", {}},
        {{"-x", "--", "word"}, Action::Refuse, 2, "unrecognized option '-x'", {}},
        // GTK's own options are not taken: the window is the program's alone.
        {{"--display=:1"}, Action::Refuse, 2, "unrecognized option '--display=:1'", {}},
        // The program's own options stand alone.
        {{"--help", "more"}, Action::Refuse, 2, "unexpected argument 'more'", {}},
        {{"--version", "--help"}, Action::Refuse, 2, "unexpected argument '--help'", {}},
        {{"word", "--help"}, Action::Refuse, 2, "unexpected argument '--help'", {}},
        {{"word", "--gapplication-service"},
         Action::Refuse,
         2,
         "unexpected argument '--gapplication-service'",
         {}},
        {{"--gapplication-service", "word"}, Action::Refuse, 2, "unexpected argument 'word'", {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += "[" + argument + "] ";
        SCOPED_TRACE(shown);
        const CommandLine command = ReadCommandLine(c.arguments);
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.exitStatus, c.exitStatus);
        EXPECT_EQ(command.words, c.words);
        EXPECT_NE(command.text.find(c.says), std::string::npos) << command.text;
        if (c.action == Action::Refuse)
            EXPECT_NE(command.text.find("Try 'qinvara --help'"), std::string::npos);
        if (c.action == Action::Run || c.action == Action::Serve) EXPECT_EQ(command.text, "");
        if (c.action == Action::Answer || c.action == Action::Refuse)
            EXPECT_EQ(command.text.back(), '\n');
    }
}

}  // namespace
}  // namespace qinvara
