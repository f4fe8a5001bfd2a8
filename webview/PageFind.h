// Finding text in a view's page: the find bar's keys, what it says of the
// matches, and what it asks the engine for.
//
// Ctrl+F opens a bar of the program's own along the view's bottom edge.
// Matches are highlighted as the user types, case-insensitively, and the
// search wraps round the page's ends. Enter or F3 goes to the next match,
// Shift+Enter or Shift+F3 to the previous one; Esc closes the bar.
//
// The engine says how many matches a page holds, when it searches it, and
// not which of them it has selected; so the bar counts its own steps: a new
// text is looked for from the top of the page (match 1), and each step moves
// one match on, round the ends. A press into the page may move its selection, and a new page
// has none: the next step then starts again from the top.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qinvara::webview {

enum class FindCommand {
    Open,      // the bar shown, its field focused with its text selected
    Next,      // the next match (a closed bar opens instead)
    Previous,  // the previous match (a closed bar opens instead)
    Close      // the bar and its highlights gone
};

// The keys of the window, wherever its focus is (a focused page has them
// first): Ctrl+F, F3, Shift+F3. `virtualKey` as keys/KeyCodes.h numbers it.
struct FindKey {
    int virtualKey;
    int modifiers;
    FindCommand command;
};
const std::array<FindKey, 3>& FindKeys();
std::optional<FindCommand> FindCommandOfKey(int virtualKey, int modifiers);

// The field's own keys, once the input method has passed them on: Enter
// and Shift+Enter (either block), Esc.
std::optional<FindCommand> FieldCommandOfKey(int virtualKey, int modifiers);

// Whether the key closes an open bar: Esc alone, typed in its field or left
// by its page, before the window's own Esc (which may close the window).
bool ClosesOpenBar(int virtualKey, int modifiers);

// What the engine is asked to do: matches found whatever their case, round
// the page's ends, and counted up to this many.
inline constexpr bool kFindIgnoresCase = true;
inline constexpr bool kFindWraps = true;
inline constexpr unsigned kMostMatchesCounted = 1000;

// The bar's texts, and what screen readers call its parts.
inline constexpr std::string_view kFindBarName = "查找栏";
inline constexpr std::string_view kFindFieldName = "查找内容";
inline constexpr std::string_view kPreviousMatchText = "上一个";
inline constexpr std::string_view kNextMatchText = "下一个";
inline constexpr std::string_view kCloseBarText = "×";
inline constexpr std::string_view kCloseBarName = "关闭查找栏";
inline constexpr std::string_view kNoMatchText = "没有找到";

// "第 2 个，共 3 个"; past the most counted "超过 1000 个".
std::string MatchCountText(unsigned current, unsigned count);

// One bar's search, step by step, and what it shows of it.
class PageFinder {
  public:
    // What to ask of the engine.
    enum class Ask {
        Nothing,
        Clear,       // the highlights go; the engine answers nothing
        FromTop,     // the page's selection dropped and a new search: the first match
        FromBottom,  // the same backwards: the last match
        Next,        // one match on, round the end
        Previous     // one match back, round the start
    };

    // The field's text is now `text`.
    Ask TextChanged(std::string_view text);
    // Enter or F3 (`backwards`: with Shift).
    Ask Step(bool backwards);
    // The engine's answers, one for each ask but Nothing and Clear, in the
    // order asked. To a search, `count` is how many matches the page holds
    // (past the most counted, more); a step's answer counts nothing.
    void Found(unsigned count);
    void NotFound();
    // The page's selection may have moved away from the match (a press into
    // the page): the next step starts again from the top.
    void PlaceLost();
    // Another page is shown: nothing of the last one's matches holds.
    void PageChanged();

    // What the bar says: empty, "没有找到", or the match and the count.
    std::string Status() const;

  private:
    Ask Asked(Ask ask);
    // The oldest ask's answer, or none where that ask no longer counts.
    std::optional<Ask> Answered();
    void Outdate();

    struct Unanswered {
        Ask ask;
        bool outdated;  // asked for a text or a page since gone: its answer changes nothing
    };
    bool hasText_ = false;
    bool placed_ = false;                // the page's selection is (or will be) on match `current_`
    std::deque<Unanswered> unanswered_;  // what the engine still has to answer, oldest first
    enum class Outcome { None, Found, NotFound } outcome_ = Outcome::None;
    unsigned current_ = 0;  // 1 for the first match
    unsigned count_ = 0;
    bool uncounted_ = false;  // more matches than the most counted
};

}  // namespace qinvara::webview
