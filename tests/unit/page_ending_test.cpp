// A view's ended web process: which end it was, and what follows it.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "webview/PageEnding.h"

namespace qinvara::webview {
namespace {

using Action = AfterProcessEnd::Action;

// Two views: the visible, silent results view, and the hidden counter page, which is not silent.
constexpr ViewState kResults{.visible = true, .silent = true};
constexpr ViewState kCounter{.visible = false, .silent = false};

// What the program did before the engine reported the end.
enum class Before { Nothing, EndedAsHungToExplain, EndedAsHungForANewLoad, EndedForMemory };

// One engine end: what the program did just before, how the engine reports the end, and the
// ProcessEnd that must follow, or none where the end needs no explanation.
struct EndCase {
    const char* what;
    Before before;
    EngineEnd why;
    std::optional<ProcessEnd> end;
};

// A crash or an out-of-memory report from the engine is kept as it is. An end made by the program
// is explained only when the program marked it first: as hung after EndingAsHung(true), as out of
// memory after EndingForMemory, and not at all after EndingAsHung(false).
TEST(PageEnding, OnlyTheProgramsEndOfAHungPageIsExplained) {
    const EndCase cases[] = {
        {"a crash", Before::Nothing, EngineEnd::Crashed, ProcessEnd::Crashed},
        {"the memory ceiling", Before::Nothing, EngineEnd::OutOfMemory, ProcessEnd::OutOfMemory},
        {"the program's end", Before::Nothing, EngineEnd::ByProgram, std::nullopt},
        {"a hung page ended", Before::EndedAsHungToExplain, EngineEnd::ByProgram,
         ProcessEnd::EndedAsHung},
        {"a hung page ended for a new load", Before::EndedAsHungForANewLoad, EngineEnd::ByProgram,
         std::nullopt},
        {"a hung page that crashed first", Before::EndedAsHungToExplain, EngineEnd::Crashed,
         ProcessEnd::Crashed},
        {"the program's memory ceiling", Before::EndedForMemory, EngineEnd::ByProgram,
         ProcessEnd::OutOfMemory},
        {"a page past the ceiling that crashed first", Before::EndedForMemory, EngineEnd::Crashed,
         ProcessEnd::Crashed},
    };
    for (const EndCase& c : cases) {
        PageEnding ending;
        // EndingAsHung gets true when the end is to be explained, and false when it is made to
        // clear the way for a new load.
        if (c.before == Before::EndedForMemory)
            ending.EndingForMemory();
        else if (c.before != Before::Nothing)
            ending.EndingAsHung(c.before == Before::EndedAsHungToExplain);
        EXPECT_EQ(ending.Ended(c.why), c.end) << c.what;
    }
}

// A mark is used up by the very next Ended, whatever the engine reports. A crash after a hung mark
// therefore clears the mark too, and the next end by the program counts as the program's own.
TEST(PageEnding, AnEndingAsHungCountsForTheNextEndOnly) {
    PageEnding ending;
    ending.EndingAsHung(true);
    EXPECT_EQ(ending.Ended(EngineEnd::ByProgram), ProcessEnd::EndedAsHung);
    EXPECT_EQ(ending.Ended(EngineEnd::ByProgram), std::nullopt) << "then the program's own end";
    ending.EndingAsHung(true);
    EXPECT_EQ(ending.Ended(EngineEnd::Crashed), ProcessEnd::Crashed);
    EXPECT_EQ(ending.Ended(EngineEnd::ByProgram), std::nullopt);
    ending.EndingForMemory();
    EXPECT_EQ(ending.Ended(EngineEnd::ByProgram), ProcessEnd::OutOfMemory);
    EXPECT_EQ(ending.Ended(EngineEnd::ByProgram), std::nullopt) << "then the program's own end";
}

// One end after another in the same view, each with what it must lead to.
struct Moment {
    // One end in a run: the end itself, the view it happened in, the address of the program's load
    // on its way (if any), and what must follow.
    ProcessEnd end;
    ViewState view;
    std::optional<std::string_view> awaited;
    AfterProcessEnd after;
};

struct Sequence {
    const char* what;
    std::vector<Moment> moments;
};

// A hung end with a load on its way starts that load again once; the same address hanging again
// shows the not-responding page, while a new address gets its own single retry. A crash shows the
// crash page and does not use up the retry. An end in the counter view leads to nothing and counts
// nothing.
TEST(PageEnding, AHeldUpLoadStartsAgainOnceAndIsThenExplained) {
    const AfterProcessEnd again{Action::LoadAgain};
    const AfterProcessEnd notResponding{Action::ShowPage, LoadFailure::NotResponding};
    const Sequence sequences[] = {
        {"the same load hangs twice",
         {{ProcessEnd::EndedAsHung, kResults, "https://a.test/", again},
          {ProcessEnd::EndedAsHung, kResults, "https://a.test/", notResponding}}},
        {"a newer load starts again once of its own",
         {{ProcessEnd::EndedAsHung, kResults, "https://a.test/", again},
          {ProcessEnd::EndedAsHung, kResults, "https://b.test/", again},
          {ProcessEnd::EndedAsHung, kResults, "https://b.test/", notResponding}}},
        {"a hang with no load of the program's on its way",
         {{ProcessEnd::EndedAsHung, kResults, std::nullopt, notResponding}}},
        {"a crash is explained, the load is not started again",
         {{ProcessEnd::Crashed,
           kResults,
           "https://a.test/",
           {Action::ShowPage, LoadFailure::Crashed}},
          {ProcessEnd::EndedAsHung, kResults, "https://a.test/", again}}},
        {"the counter page's end counts no start again",
         {{ProcessEnd::EndedAsHung, kCounter, "https://a.test/", {}},
          {ProcessEnd::EndedAsHung, kResults, "https://a.test/", again}}},
    };
    for (const Sequence& s : sequences) {
        // A fresh PageEnding for each sequence, so retries counted in one sequence never carry
        // into the next.
        PageEnding ending;
        for (std::size_t i = 0; i < s.moments.size(); ++i) {
            const Moment& m = s.moments[i];
            EXPECT_EQ(ending.After(m.end, m.view, m.awaited), m.after) << s.what << ", end " << i;
        }
    }
}

}  // namespace
}  // namespace qinvara::webview
