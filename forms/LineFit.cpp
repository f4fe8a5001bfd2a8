/*
 * Places one line in its rectangle and tests its ink against it; FittingSize bisects sizes,
 * measuring each and checking it through LineFits, which places it with PlaceLine.
 */
#include "forms/LineFit.h"

namespace qinvara::forms {

LineOrigin PlaceLine(const LineExtents& line, int boxWidth, int boxHeight, Align align) {
    // Offsets go negative when the line outgrows its box: width 30 centred in a box of 20 gives x
    // -5.
    return {align == Align::Centre ? (boxWidth - line.width) / 2 : 0,
            (boxHeight - line.height) / 2};
}

bool LineFits(const LineExtents& line, int boxWidth, int boxHeight, Align align) {
    if (line.inkWidth <= 0 || line.inkHeight <= 0) return true;  // nothing to lose
    const LineOrigin at = PlaceLine(line, boxWidth, boxHeight, align);
    const int left = at.x + line.inkLeft, top = at.y + line.inkTop;
    return left >= 0 && top >= 0 && left + line.inkWidth <= boxWidth &&
           top + line.inkHeight <= boxHeight;
}

int FittingSize(int designed, int smallest, const std::function<LineExtents(int size)>& measure,
                int boxWidth, int boxHeight, Align align) {
    auto fits = [&](int size) { return LineFits(measure(size), boxWidth, boxHeight, align); };
    if (designed <= smallest || fits(designed)) return designed;
    // `low` fits (or is the floor), `high` does not.
    int low = smallest, high = designed;
    // Low fits and high does not: with designed 20 and smallest 10 it tries 15, then 17 or 12,
    // until they are adjacent.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

}  // namespace qinvara::forms
