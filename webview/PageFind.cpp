/*
 * Maps find keys to commands and keeps one find bar's search. PageFinder turns text changes and
 * steps into Asks and queues each one the engine answers. Every Found or NotFound pops the oldest,
 * so answers must come in the order asked. Outdate marks queued asks stale without dropping them,
 * which keeps the queue in line with the answers still to come. The finder counts its own place: a
 * FromTop or FromBottom answer sets the count, and a Next or Previous answer moves current_ round
 * the ends. Status turns the outcome into the bar's text.
 */
#include "webview/PageFind.h"

#include "keys/KeyCodes.h"

namespace qinvara::webview {

using modifier::Ctrl;
using modifier::Shift;

const std::array<FindKey, 3>& FindKeys() {
    static constexpr std::array<FindKey, 3> keys{{
        {'F', Ctrl, FindCommand::Open},
        {vk::F3, 0, FindCommand::Next},
        {vk::F3, Shift, FindCommand::Previous},
    }};
    return keys;
}

std::optional<FindCommand> FindCommandOfKey(int virtualKey, int modifiers) {
    for (const FindKey& key : FindKeys()) {
        // Modifiers must match exactly: Ctrl+Shift+F or Ctrl+F3 finds no command.
        if (key.virtualKey == virtualKey && key.modifiers == modifiers) return key.command;
    }
    return std::nullopt;
}

std::optional<FindCommand> FieldCommandOfKey(int virtualKey, int modifiers) {
    // Enter with any other modifier, such as Ctrl+Enter, gives no command.
    if (virtualKey == vk::Return && modifiers == 0) return FindCommand::Next;
    if (virtualKey == vk::Return && modifiers == Shift) return FindCommand::Previous;
    if (ClosesOpenBar(virtualKey, modifiers)) return FindCommand::Close;
    return std::nullopt;
}

bool ClosesOpenBar(int virtualKey, int modifiers) {
    return virtualKey == vk::Escape && modifiers == 0;
}

std::string MatchCountText(unsigned current, unsigned count) {
    // The bound itself still shows exactly: a count of 1000 gives "第 n 个，共 1000 个", while 1001
    // gives only the over-limit text and ignores `current`.
    if (count > kMostMatchesCounted) return "超过 " + std::to_string(kMostMatchesCounted) + " 个";
    return "第 " + std::to_string(current) + " 个，共 " + std::to_string(count) + " 个";
}

PageFinder::Ask PageFinder::Asked(Ask ask) {
    // placed_ is set when the search is asked, before it is answered, so a quick step moves on
    // rather than searching again.
    if (ask == Ask::FromTop || ask == Ask::FromBottom) placed_ = true;
    // Nothing and Clear get no answer from the engine. Queuing them would shift every later answer
    // onto the wrong ask.
    if (ask != Ask::Nothing && ask != Ask::Clear) unanswered_.push_back({ask, false});
    return ask;
}

std::optional<PageFinder::Ask> PageFinder::Answered() {
    // An answer nobody waits for (to an ask of another bar's) says nothing.
    if (unanswered_.empty()) return std::nullopt;
    const Unanswered oldest = unanswered_.front();
    unanswered_.pop_front();
    // A stale ask is still popped, so the next answer meets its own ask.
    if (oldest.outdated) return std::nullopt;
    return oldest.ask;
}

void PageFinder::Outdate() {
    for (Unanswered& ask : unanswered_) ask.outdated = true;
    placed_ = false;
    // Status shows nothing until a fresh answer arrives.
    outcome_ = Outcome::None;
}

PageFinder::Ask PageFinder::TextChanged(std::string_view text) {
    hasText_ = !text.empty();
    if (!hasText_) {
        Outdate();
        return Ask::Clear;
    }
    return Asked(Ask::FromTop);
}

PageFinder::Ask PageFinder::Step(bool backwards) {
    if (!hasText_) return Ask::Nothing;
    // With no known place, a step starts a new search from the matching end rather than moving
    // from an unknown selection.
    if (!placed_) return Asked(backwards ? Ask::FromBottom : Ask::FromTop);
    return Asked(backwards ? Ask::Previous : Ask::Next);
}

void PageFinder::Found(unsigned count) {
    if (count == 0) {
        // NotFound pops the ask itself. Returning here keeps it from being popped twice.
        NotFound();
        return;
    }
    const std::optional<Ask> ask = Answered();
    if (!ask) return;
    outcome_ = Outcome::Found;
    switch (*ask) {
        case Ask::FromTop:
        case Ask::FromBottom:
            uncounted_ = count > kMostMatchesCounted;
            count_ = count;
            // Example: FromBottom with count 3 gives current_ 3. A count of 1500 sets uncounted_.
            current_ = *ask == Ask::FromTop ? 1 : count;
            break;
        case Ask::Next:
            // A step's own count is ignored. Next from 3 of 3 wraps to 1, and Previous from 1
            // wraps to count_.
            current_ = current_ >= count_ ? 1 : current_ + 1;
            break;
        case Ask::Previous:
            current_ = current_ <= 1 ? count_ : current_ - 1;
            break;
        case Ask::Nothing:
        case Ask::Clear:
            break;
    }
}

void PageFinder::NotFound() {
    if (!Answered()) return;
    outcome_ = Outcome::NotFound;
    // Once the page holds the text (it may still be arriving), a step finds it afresh.
    placed_ = false;
}

void PageFinder::PlaceLost() { placed_ = false; }

void PageFinder::PageChanged() { Outdate(); }

std::string PageFinder::Status() const {
    if (!hasText_) return {};
    switch (outcome_) {
        case Outcome::None:
            return {};
        case Outcome::NotFound:
            return std::string(kNoMatchText);
        case Outcome::Found:
            // One past the bound makes MatchCountText show its over-limit text whatever count_
            // holds.
            return MatchCountText(current_, uncounted_ ? kMostMatchesCounted + 1 : count_);
    }
    return {};
}

}  // namespace qinvara::webview
