// One line of text in a fixed rectangle (a transparent label): where it is
// drawn, and the font size at which none of it falls outside. With large
// text the designed size may not fit the rectangle the form gives; the font
// shrinks, the rectangle stays.
#pragma once

#include <functional>

#include "forms/FormTable.h"

namespace qinvara::forms {

// A laid-out line, in whole pixels: its logical size (what it is placed by)
// and the box of its ink, from the layout's origin.
struct LineExtents {
    int width = 0, height = 0;
    int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
};

struct LineOrigin {
    int x = 0, y = 0;
};

// Left-aligned or centred across, centred from top to bottom, truncated to
// whole pixels.
LineOrigin PlaceLine(const LineExtents& line, int boxWidth, int boxHeight, Align align);

// Whether every pixel of ink lies inside the rectangle where the line is placed.
bool LineFits(const LineExtents& line, int boxWidth, int boxHeight, Align align);

// The largest size from `smallest` to `designed` (any unit, larger is
// bigger) at which `measure`'s line fits; `designed` itself whenever it
// fits, `smallest` when nothing does (the size the form was drawn for, whose
// look it keeps). Ink grows with the size, so the sizes are searched by halves.
int FittingSize(int designed, int smallest, const std::function<LineExtents(int size)>& measure,
                int boxWidth, int boxHeight, Align align);

}  // namespace qinvara::forms
