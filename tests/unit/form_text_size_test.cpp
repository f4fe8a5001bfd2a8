// The desktop's font size as the program's windows take it: up to the size
// their rectangles were drawn for, never larger.
#include <gtest/gtest.h>

#include "forms/FormTextSize.h"

namespace qinvara::forms {
namespace {

struct SizeCase {
    const char* name;
    FontSize desktop;
    FontSize taken;
};

TEST(FormTextSize, KeepsTheDesktopSizeUpToTheDrawnOne) {
    constexpr int pt = kFontSizeUnit;
    const SizeCase cases[] = {
        // X11 without a settings daemon: GTK's "Sans 10", the forms' own size.
        {"10 points, as drawn", {10 * pt, false}, {10 * pt, false}},
        {"9 points, smaller, kept", {9 * pt, false}, {9 * pt, false}},
        {"9.5 points, kept to the fraction", {9 * pt + pt / 2, false}, {9 * pt + pt / 2, false}},
        // GNOME's default, which GTK reads from GSettings on Wayland.
        {"11 points", {11 * pt, false}, {10 * pt, false}},
        {"a fraction over 10 points", {10 * pt + 1, false}, {10 * pt, false}},
        {"24 points", {24 * pt, false}, {10 * pt, false}},
        {"12 pixels, smaller than 10 points", {12 * pt, true}, {12 * pt, true}},
        {"13 1/3 pixels, 10 points at 96 dpi", {kDrawnPixels, true}, {kDrawnPixels, true}},
        {"16 pixels", {16 * pt, true}, {kDrawnPixels, true}},
        {"no size: the toolkit's default", {0, false}, {0, false}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormTextSize(c.desktop), c.taken);
    }
}

}  // namespace
}  // namespace qinvara::forms
