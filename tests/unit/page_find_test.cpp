// Finding text in a view's page: the keys, the bar's texts, and the bar's
// count of its steps against the engine's answers.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "keys/KeyCodes.h"
#include "webview/PageFind.h"
#include "webview/PageZoom.h"

namespace qinvara::webview {
namespace {

using modifier::Alt;
using modifier::Ctrl;
using modifier::Shift;

// One key with its modifiers, and the command it must give as a window key and as a key of the
// bar's field, or none where it gives nothing.
struct KeyCase {
    const char* what;
    int virtualKey;
    int modifiers;
    std::optional<FindCommand> window;  // as a key of the window
    std::optional<FindCommand> field;   // as a key of the bar's field
};

// Only exact modifier sets count. Ctrl+F opens, and F3 and Shift+F3 step, while any extra
// modifier, as in Ctrl+Alt+F or Ctrl+F3, gives nothing. Esc in the field closes the bar, and
// ClosesOpenBar must agree with that in every case.
TEST(PageFind, KeysOfTheWindowAndOfTheField) {
    const KeyCase cases[] = {
        {"Ctrl+F", 'F', Ctrl, FindCommand::Open, std::nullopt},
        {"F3", vk::F3, 0, FindCommand::Next, std::nullopt},
        {"Shift+F3", vk::F3, Shift, FindCommand::Previous, std::nullopt},
        {"Enter", vk::Return, 0, std::nullopt, FindCommand::Next},
        {"Shift+Enter", vk::Return, Shift, std::nullopt, FindCommand::Previous},
        {"Esc", vk::Escape, 0, std::nullopt, FindCommand::Close},
        {"F typed", 'F', 0, std::nullopt, std::nullopt},
        {"Shift+F typed", 'F', Shift, std::nullopt, std::nullopt},
        {"Ctrl+Shift+F", 'F', Ctrl | Shift, std::nullopt, std::nullopt},
        {"Ctrl+Alt+F (AltGr on some keyboards)", 'F', Ctrl | Alt, std::nullopt, std::nullopt},
        {"Alt+F", 'F', Alt, std::nullopt, std::nullopt},
        {"Ctrl+G", 'G', Ctrl, std::nullopt, std::nullopt},
        {"Ctrl+F3", vk::F3, Ctrl, std::nullopt, std::nullopt},
        {"Ctrl+Enter", vk::Return, Ctrl, std::nullopt, std::nullopt},
        {"Alt+Enter", vk::Return, Alt, std::nullopt, std::nullopt},
        {"Shift+Esc", vk::Escape, Shift, std::nullopt, std::nullopt},
        {"Ctrl+Esc", vk::Escape, Ctrl, std::nullopt, std::nullopt},
        {"Tab", vk::Tab, 0, std::nullopt, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(FindCommandOfKey(c.virtualKey, c.modifiers), c.window) << c.what;
        EXPECT_EQ(FieldCommandOfKey(c.virtualKey, c.modifiers), c.field) << c.what;
        EXPECT_EQ(ClosesOpenBar(c.virtualKey, c.modifiers), c.field == FindCommand::Close)
            << c.what;
    }
}

// Both tables go into one window's keys, where the first match wins.
TEST(PageFind, TheWindowsKeysAreNotZoomKeys) {
    // Every entry of FindKeys must map back to its own command and must give no zoom change.
    for (const FindKey& key : FindKeys()) {
        EXPECT_EQ(FindCommandOfKey(key.virtualKey, key.modifiers), key.command);
        EXPECT_EQ(ZoomChangeOfKey(key.virtualKey, key.modifiers), std::nullopt)
            << key.virtualKey << " with " << key.modifiers;
    }
}

// Up to 1000 matches, the text gives the current match and the total. Past 1000 it gives only the
// over-1000 text, whatever the current match is, as it does for UINT_MAX.
TEST(PageFind, TheCountReadsAsTheBarShowsIt) {
    EXPECT_EQ(MatchCountText(1, 3), "第 1 个，共 3 个");
    EXPECT_EQ(MatchCountText(12, 1000), "第 12 个，共 1000 个");
    EXPECT_EQ(MatchCountText(1, 1001), "超过 1000 个");
    EXPECT_EQ(MatchCountText(1, UINT_MAX), "超过 1000 个") << "the engine's answer past the most";
    EXPECT_EQ(std::string(kNoMatchText), "没有找到");
}

// What happens to the bar, one event at a time.
enum class Event { Type, Next, Back, Found, NotFound, PlaceLost, PageChanged };
using Ask = PageFinder::Ask;

// One event fed to the finder. It carries what that event needs, and what must follow: the ask
// returned, checked only when set, and the bar's status text afterwards.
struct Step {
    Event event;
    std::string text = {};                  // typed: the field's whole text
    unsigned count = 0;                     // found: the engine's count
    std::optional<Ask> ask = std::nullopt;  // for Type, Next and Back: what is asked
    std::string status = {};
};

// Each builder fills only the fields its event uses, plus the status expected after it.
Step Type(std::string text, Ask ask, std::string status = {}) {
    return {.event = Event::Type, .text = std::move(text), .ask = ask, .status = std::move(status)};
}
Step Next(Ask ask, std::string status) {
    return {.event = Event::Next, .ask = ask, .status = std::move(status)};
}
Step Back(Ask ask, std::string status) {
    return {.event = Event::Back, .ask = ask, .status = std::move(status)};
}
Step Found(unsigned count, std::string status) {
    return {.event = Event::Found, .count = count, .status = std::move(status)};
}
// A step's answer: the engine counts nothing on a step, and says 1.
Step Stepped(std::string status) { return Found(1, std::move(status)); }
Step NotFound(std::string status) {
    return {.event = Event::NotFound, .status = std::move(status)};
}
Step PlaceLost(std::string status) {
    return {.event = Event::PlaceLost, .status = std::move(status)};
}
Step PageChanged() { return {.event = Event::PageChanged}; }

// A named run of steps fed in order to one finder. For example, in the late-answers case two Types
// and two Nexts are asked before any answer. Found(5) answers the first Type and shows 1 of 5,
// Found(4) answers the second and shows 1 of 4, and the two Stepped answers then move to 2 of 4
// and 3 of 4.
struct FinderCase {
    const char* what;
    std::vector<Step> steps;
};

// The no-match text written out again, so the cases compare against a fixed string.
const std::string kNone = "没有找到";
// Of builds the status expected for a match number and a total.
std::string Of(unsigned current, unsigned count) { return MatchCountText(current, count); }

// The finder keeps a place in the match list and wraps at both ends: Next from 3 of 3 goes to 1 of
// 3, and Previous from 1 of 3 goes to 3 of 3. After nothing is found, a lost place or a page
// change, the next step asks from the top, or from the bottom for Previous. After an empty field,
// steps ask nothing. An answer that matches no pending ask, or one left over from an emptied text
// or an earlier page, changes no status.
TEST(PageFind, TheBarCountsItsStepsRoundTheEnds) {
    const FinderCase cases[] = {
        {"typed, then Enter round the end and Shift+Enter back round the start",
         {Type("a", Ask::FromTop, ""), Found(3, Of(1, 3)), Next(Ask::Next, Of(1, 3)),
          Stepped(Of(2, 3)), Next(Ask::Next, Of(2, 3)), Stepped(Of(3, 3)),
          Next(Ask::Next, Of(3, 3)), Stepped(Of(1, 3)), Back(Ask::Previous, Of(1, 3)),
          Stepped(Of(3, 3)), Back(Ask::Previous, Of(3, 3)), Stepped(Of(2, 3))}},
        {"each letter typed looks again from the top",
         {Type("a", Ask::FromTop), Found(5, Of(1, 5)), Next(Ask::Next, Of(1, 5)), Stepped(Of(2, 5)),
          Type("ab", Ask::FromTop, Of(2, 5)), Found(2, Of(1, 2))}},
        {"answers late: each goes to its own ask, in order",
         {Type("a", Ask::FromTop), Type("ab", Ask::FromTop), Next(Ask::Next, ""),
          Next(Ask::Next, ""), Found(5, Of(1, 5)), Found(4, Of(1, 4)), Stepped(Of(2, 4)),
          Stepped(Of(3, 4))}},
        {"a single match stays the one",
         {Type("a", Ask::FromTop), Found(1, Of(1, 1)), Next(Ask::Next, Of(1, 1)), Stepped(Of(1, 1)),
          Back(Ask::Previous, Of(1, 1)), Stepped(Of(1, 1))}},
        {"nothing found, then found once the page has the text: afresh from the top",
         {Type("z", Ask::FromTop), NotFound(kNone), Next(Ask::FromTop, kNone), NotFound(kNone),
          Next(Ask::FromTop, kNone), Found(2, Of(1, 2)), Next(Ask::Next, Of(1, 2)),
          Stepped(Of(2, 2))}},
        {"Shift+Enter after nothing was found starts from the bottom",
         {Type("z", Ask::FromTop), NotFound(kNone), Back(Ask::FromBottom, kNone),
          Found(4, Of(4, 4)), Back(Ask::Previous, Of(4, 4)), Stepped(Of(3, 4))}},
        {"a step that finds nothing (the text has left the page)",
         {Type("a", Ask::FromTop), Found(3, Of(1, 3)), Next(Ask::Next, Of(1, 3)), NotFound(kNone),
          Next(Ask::FromTop, kNone)}},
        {"an engine count of none is nothing found", {Type("a", Ask::FromTop), Found(0, kNone)}},
        {"an empty field clears, asks nothing more and says nothing",
         {Type("a", Ask::FromTop), Found(3, Of(1, 3)), Type("", Ask::Clear, ""),
          Next(Ask::Nothing, ""), Back(Ask::Nothing, "")}},
        {"an answer to a text since emptied is not shown, and the next is the new text's",
         {Type("a", Ask::FromTop), Type("", Ask::Clear, ""), Found(3, ""),
          Type("b", Ask::FromTop, ""), Found(2, Of(1, 2))}},
        {"a press into the page: Enter starts again from the top, Shift+Enter from the bottom",
         {Type("a", Ask::FromTop), Found(3, Of(1, 3)), Next(Ask::Next, Of(1, 3)), Stepped(Of(2, 3)),
          PlaceLost(Of(2, 3)), Next(Ask::FromTop, Of(2, 3)), Found(3, Of(1, 3)),
          PlaceLost(Of(1, 3)), Back(Ask::FromBottom, Of(1, 3)), Found(3, Of(3, 3)),
          Back(Ask::Previous, Of(3, 3)), Stepped(Of(2, 3))}},
        {"another page: nothing said, a late answer dropped, the next step from the top",
         {Type("a", Ask::FromTop), Found(3, Of(1, 3)), Next(Ask::Next, Of(1, 3)), PageChanged(),
          Stepped(""), Next(Ask::FromTop, ""), Found(6, Of(1, 6))}},
        {"a late answer from the last page does not count for the new one",
         {Type("a", Ask::FromTop), Found(3, Of(1, 3)), Next(Ask::Next, Of(1, 3)), PageChanged(),
          Next(Ask::FromTop, ""), Stepped(""), Found(6, Of(1, 6))}},
        {"more than the most counted, then fewer",
         {Type("e", Ask::FromTop), Found(UINT_MAX, "超过 1000 个"), Next(Ask::Next, "超过 1000 个"),
          Stepped("超过 1000 个"), Type("ee", Ask::FromTop, "超过 1000 个"), Found(7, Of(1, 7)),
          Back(Ask::Previous, Of(1, 7)), Stepped(Of(7, 7))}},
        {"an answer nobody asked for says nothing",
         {Found(3, ""), Type("a", Ask::FromTop), Found(3, Of(1, 3)), Found(9, Of(1, 3))}},
    };
    // A fresh PageFinder for each case, so no pending ask or count carries over from one case to
    // the next.
    for (const FinderCase& c : cases) {
        PageFinder finder;
        // index counts from 1 and serves only to name the failing step.
        int index = 0;
        for (const Step& step : c.steps) {
            ++index;
            // Only Type, Next and Back return an ask. Other events leave asked empty, and their
            // steps set no ask, so nothing is checked for them.
            std::optional<Ask> asked;
            switch (step.event) {
                case Event::Type:
                    asked = finder.TextChanged(step.text);
                    break;
                case Event::Next:
                    asked = finder.Step(false);
                    break;
                case Event::Back:
                    asked = finder.Step(true);
                    break;
                case Event::Found:
                    finder.Found(step.count);
                    break;
                case Event::NotFound:
                    finder.NotFound();
                    break;
                case Event::PlaceLost:
                    finder.PlaceLost();
                    break;
                case Event::PageChanged:
                    finder.PageChanged();
                    break;
            }
            if (step.ask) {
                EXPECT_EQ(asked, step.ask) << c.what << ", step " << index;
            }
            // The status is checked after every step, so each event's effect on the bar's text is
            // pinned down, including the empty text where nothing may be said.
            EXPECT_EQ(finder.Status(), step.status) << c.what << ", step " << index;
        }
    }
}

}  // namespace
}  // namespace qinvara::webview
