// The size of the desktop's font as the program's windows use it. Their
// controls stand in fixed rectangles drawn for text of GTK's own default
// size, 10 points; a desktop font of a larger size (GNOME's "Cantarell 11",
// which GTK reads on Wayland, or on an X11 desktop that publishes it) would
// cut every label, button and caption whose form gives no size of its own.
// Larger text for reading comes from the text scale, which still applies
// (large labels shrink back to their rectangle, forms/LineFit.h).
#pragma once

namespace qinvara::forms {

// A font size as Pango counts it: 1024ths of a point, or of a pixel when
// `absolute`; 0 when the font names no size.
struct FontSize {
    int size = 0;
    bool absolute = false;

    bool operator==(const FontSize&) const = default;
};

inline constexpr int kFontSizeUnit = 1024;
// What the forms were drawn for: 10 points, 13 1/3 pixels at 96 dots per inch.
inline constexpr int kDrawnPoints = 10 * kFontSizeUnit;
inline constexpr int kDrawnPixels = kDrawnPoints * 96 / 72;

// The desktop's size up to the one the forms were drawn for: a smaller
// font is kept as the desktop has it, a larger one comes down to 10 points
// (or its pixels), and a font without a size keeps the toolkit's default.
FontSize FormTextSize(FontSize desktop);

}  // namespace qinvara::forms
