// The program's pictures, built into the binary as PNG files so that the
// program finds them wherever it is moved.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qinvara {

// The order is that of the list in assets/CMakeLists.txt, which the build
// checks against these values.
enum class Artwork {
    MainBackground,
    BackNormal,
    BackHover,
    BackPressed,
    ForwardNormal,
    ForwardHover,
    ForwardPressed,
    HomeNormal,
    HomeHover,
    HomePressed,
    MinimizeNormal,
    MinimizeHover,
    MinimizePressed,
    CloseNormal,
    CloseHover,
    ClosePressed,
    SearchNormal,
    SearchHover,
    SearchPressed,
    ProgramIcon,
    BlueG16,
    BlueG32,
};

inline constexpr std::size_t ArtworkCount = static_cast<std::size_t>(Artwork::BlueG32) + 1;

// A button's hover and pressed pictures: shown only once the pointer is over
// the button, so they need not be ready before that.
constexpr bool ShownOnlyUnderPointer(Artwork which) {
    switch (which) {
        case Artwork::BackHover:
        case Artwork::BackPressed:
        case Artwork::ForwardHover:
        case Artwork::ForwardPressed:
        case Artwork::HomeHover:
        case Artwork::HomePressed:
        case Artwork::MinimizeHover:
        case Artwork::MinimizePressed:
        case Artwork::CloseHover:
        case Artwork::ClosePressed:
        case Artwork::SearchHover:
        case Artwork::SearchPressed:
            return true;
        default:
            return false;
    }
}

// The pictures the windows paint are also drawn at twice the size, for
// screens with a scale factor of 2 (name@2x.png).
enum class ArtworkScale { Single, Double };

// The picture's PNG file, as it lies in assets/; empty for a size it is not
// drawn at.
std::span<const unsigned char> ArtworkBytes(Artwork which,
                                            ArtworkScale scale = ArtworkScale::Single);

// The picture's file name ("back_normal.png"), to name it in messages;
// empty for a size it is not drawn at.
std::string_view ArtworkFileName(Artwork which, ArtworkScale scale = ArtworkScale::Single);

}  // namespace qinvara
