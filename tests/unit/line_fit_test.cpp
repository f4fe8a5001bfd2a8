// A line of text in a fixed rectangle: where it stands, whether all its ink
// is inside, and the size it shrinks to when the designed one is too large.
#include <gtest/gtest.h>

#include <vector>

#include "forms/LineFit.h"

namespace qinvara::forms {
namespace {

struct PlaceCase {
    const char* name;
    LineExtents line;
    int boxWidth, boxHeight;
    Align align;
    int x, y;
    bool fits;
};

TEST(LineFit, PlacesTheLineAndSeesInkOutside) {
    const PlaceCase cases[] = {
        // The About label at its designed size: logical box taller than the
        // rectangle, ink inside it.
        {"left, ink inside", {24, 19, 0, 4, 24, 12}, 24, 16, Align::Left, 0, -1, true},
        {"left, ink one pixel too wide", {25, 19, 0, 4, 25, 12}, 24, 16, Align::Left, 0, -1, false},
        {"left, ink cut at the top", {20, 26, 0, 2, 20, 20}, 24, 16, Align::Left, 0, -5, false},
        {"left, ink cut at the bottom", {20, 20, 0, 10, 20, 10}, 24, 16, Align::Left, 0, -2, false},
        {"left bearing before the origin",
         {20, 16, -1, 2, 20, 12},
         24,
         16,
         Align::Left,
         0,
         0,
         false},
        {"centred, narrower", {20, 16, 1, 2, 18, 12}, 24, 16, Align::Centre, 2, 0, true},
        // Truncated toward zero: -3 / 2 is -1.
        {"centred, wider", {27, 16, 0, 2, 27, 12}, 24, 16, Align::Centre, -1, 0, false},
        {"centred, ink narrower than the logical line",
         {27, 16, 2, 2, 22, 12},
         24,
         16,
         Align::Centre,
         -1,
         0,
         true},
        {"no ink (spaces)", {40, 30, 0, 0, 0, 0}, 24, 16, Align::Left, 0, -7, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LineOrigin at = PlaceLine(c.line, c.boxWidth, c.boxHeight, c.align);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        EXPECT_EQ(LineFits(c.line, c.boxWidth, c.boxHeight, c.align), c.fits);
    }
}

// A line of `characters` square glyphs whose ink and advance grow with the
// size (tenths of a pixel), two pixels of leading above and below the ink.
struct SquareGlyphs {
    int characters;
    std::vector<int>* measured;
    LineExtents operator()(int size) const {
        measured->push_back(size);
        const int em = (size + 9) / 10;  // ink rounds outward
        return {characters * em, em + 4, 0, 2, characters * em, em};
    }
};

struct FitCase {
    const char* name;
    int characters;
    int designed;
    int smallest;  // the designed size at a text scale of 1
    int boxWidth, boxHeight;
    Align align;
    int fitted;
};

TEST(LineFit, ShrinksToTheLargestSizeThatFits) {
    const FitCase cases[] = {
        {"designed size fits", 2, 120, 120, 24, 16, Align::Left, 120},
        {"too wide at 1.5 times", 2, 180, 120, 26, 16, Align::Left, 130},
        {"too tall at 1.5 times", 1, 180, 120, 24, 16, Align::Left, 160},
        {"four characters, centred", 4, 180, 120, 56, 16, Align::Centre, 140},
        // The form's own look is kept, even where it does not quite fit.
        {"overflowing at a text scale of 1", 3, 120, 120, 24, 16, Align::Left, 120},
        {"nothing fits at 1.5 times", 8, 180, 120, 10, 16, Align::Left, 120},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> measured;
        SquareGlyphs glyphs{c.characters, &measured};
        const int fitted =
            FittingSize(c.designed, c.smallest, glyphs, c.boxWidth, c.boxHeight, c.align);
        EXPECT_EQ(fitted, c.fitted);
        if (fitted == c.designed) {
            EXPECT_LE(measured.size(), 1U) << "a line that fits is measured once, as drawn";
            continue;
        }
        EXPECT_LE(measured.size(), 10U) << "searched by halves";
        if (fitted > c.smallest) {
            EXPECT_TRUE(LineFits(glyphs(fitted), c.boxWidth, c.boxHeight, c.align));
            EXPECT_FALSE(LineFits(glyphs(fitted + 1), c.boxWidth, c.boxHeight, c.align));
        }
    }
}

TEST(LineFit, NeverGrowsPastTheDesignedSize) {
    std::vector<int> measured;
    SquareGlyphs glyphs{1, &measured};
    EXPECT_EQ(FittingSize(60, 15, glyphs, 200, 200, Align::Left), 60);
    for (int size : measured) EXPECT_LE(size, 60);
}

}  // namespace
}  // namespace qinvara::forms
