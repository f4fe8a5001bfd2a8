/*
 * Decodes every picture once into a shared cache and checks it against stated facts: its file name
 * and size, a twice-size version whose 2 x 2 blocks average back to the single-size pixels, exact
 * colours at chosen pixels, boxes holding only one colour, boxes holding at least one matching
 * colour, the order of the logo's colours, and the icons' fading corners. Tables of cases feed
 * parameterised tests. PixelAt and ColoursIn read a DecodedImage's RGBA bytes row by row, and
 * every read goes through at(), so a coordinate outside the picture throws instead of reading past
 * the buffer.
 */
#include "assets/Artwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/ArtworkImage.h"

namespace qinvara {
namespace {

// One pixel's four channels. Alpha defaults to 255, so a three-value list such as kWhite is an
// opaque colour. The defaulted <=> gives the order std::set needs in ColoursIn.
struct Rgba {
    std::uint8_t r, g, b, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads a defaulted <=>
    friend auto operator<=>(const Rgba&, const Rgba&) = default;
    // The unary plus turns each uint8_t into an int, so the stream prints numbers rather than
    // characters.
    friend std::ostream& operator<<(std::ostream& out, const Rgba& p) {
        return out << "RGBA(" << +p.r << "," << +p.g << "," << +p.b << "," << +p.a << ")";
    }
};

// Expected colours, compared exactly channel by channel; none sets alpha, so all are opaque.
constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kStripBlue{0, 68, 131};
constexpr Rgba kStripBottom{32, 91, 147};
constexpr Rgba kShadeOuter{98, 140, 179};
constexpr Rgba kShadeInner{246, 248, 251};
constexpr Rgba kGoogleBlue{66, 133, 244};
constexpr Rgba kGoogleRed{234, 67, 53};
constexpr Rgba kGoogleYellow{251, 188, 5};
constexpr Rgba kGoogleGreen{52, 168, 83};

// Lets gtest messages and PixelCase printing name a picture by its file name.
std::ostream& operator<<(std::ostream& out, Artwork which) { return out << ArtworkFileName(which); }

// Every picture is decoded once for all tests.
const DecodedImage& Decoded(Artwork which) {
    // Function-local static filled by a lambda on the first call, for each Artwork value from 0 to
    // ArtworkCount - 1. A failed decode is stored as an empty DecodedImage, so pixel reads on it
    // throw from at(); DecodesToItsSize reports the decode error itself.
    static const auto images = [] {
        std::map<Artwork, DecodedImage> decoded;
        for (std::size_t i = 0; i < ArtworkCount; ++i) {
            const auto which = static_cast<Artwork>(i);
            PngDecodeResult result = DecodeArtwork(which);
            decoded[which] = result ? std::move(*result.image) : DecodedImage{};
        }
        return decoded;
    }();
    // at() throws for a picture that is not in the map.
    return images.at(which);
}

// Pixels lie row after row, 4 bytes each. In a 29-wide picture, (2, 1) starts at (1 * 29 + 2) * 4
// = 124.
Rgba PixelAt(const DecodedImage& image, int x, int y) {
    const auto i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba.at(i), image.rgba.at(i + 1), image.rgba.at(i + 2), image.rgba.at(i + 3)};
}

// Both corners are inclusive: {0, 0, 999, 4} covers 1000 columns by 5 rows.
struct Box {
    int left, top, right, bottom;  // inclusive
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom
               << ")";
}

// Keeps only the distinct colours, so a test can ask for exactly one colour or for any match
// without counting pixels.
std::set<Rgba> ColoursIn(const DecodedImage& image, const Box& box) {
    std::set<Rgba> colours;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            colours.insert(PixelAt(image, x, y));
        }
    }
    return colours;
}

// --- Each picture is there, decodes, and has its size ---------------------

struct SizeCase {
    Artwork which;
    const char* file_name;
    int width, height;
    // Makes gtest name the case by its file name in place of the struct's raw bytes.
    friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.file_name; }
};

// One row per picture, holding its expected file name and size in pixels.
const SizeCase kSizeCases[] = {
    {Artwork::MainBackground, "main_background.png", 1000, 600},
    {Artwork::BackNormal, "back_normal.png", 29, 26},
    {Artwork::BackHover, "back_hover.png", 29, 26},
    {Artwork::BackPressed, "back_pressed.png", 29, 26},
    {Artwork::ForwardNormal, "forward_normal.png", 29, 26},
    {Artwork::ForwardHover, "forward_hover.png", 29, 26},
    {Artwork::ForwardPressed, "forward_pressed.png", 29, 26},
    {Artwork::HomeNormal, "home_normal.png", 29, 26},
    {Artwork::HomeHover, "home_hover.png", 29, 26},
    {Artwork::HomePressed, "home_pressed.png", 29, 26},
    {Artwork::MinimizeNormal, "minimize_normal.png", 20, 20},
    {Artwork::MinimizeHover, "minimize_hover.png", 20, 20},
    {Artwork::MinimizePressed, "minimize_pressed.png", 20, 20},
    {Artwork::CloseNormal, "close_normal.png", 20, 20},
    {Artwork::CloseHover, "close_hover.png", 20, 20},
    {Artwork::ClosePressed, "close_pressed.png", 20, 20},
    {Artwork::SearchNormal, "search_normal.png", 70, 30},
    {Artwork::SearchHover, "search_hover.png", 70, 30},
    {Artwork::SearchPressed, "search_pressed.png", 70, 30},
    {Artwork::ProgramIcon, "program_icon.png", 128, 128},
    {Artwork::BlueG16, "blue_g_16.png", 16, 16},
    {Artwork::BlueG32, "blue_g_32.png", 32, 32},
};

// The two counts together catch a gap and a repeat. With a picture listed twice, 22 rows give a
// set of 21.
TEST(ArtworkTableTest, SizeTableCoversEveryPicture) {
    std::set<Artwork> covered;
    for (const SizeCase& c : kSizeCases) {
        covered.insert(c.which);
    }
    EXPECT_EQ(covered.size(), ArtworkCount);
    EXPECT_EQ(std::size(kSizeCases), ArtworkCount);
}

class ArtworkSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Also checks the byte count: a 29 x 26 picture has 29 * 26 * 4 = 3016 RGBA bytes.
TEST_P(ArtworkSizeTest, DecodesToItsSize) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(ArtworkFileName(c.which), c.file_name);

    const PngDecodeResult result = DecodeArtwork(c.which);

    // ASSERT stops here on a failed decode, before result.image is dereferenced.
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.image->width, c.width);
    EXPECT_EQ(result.image->height, c.height);
    EXPECT_EQ(result.image->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
}

// The pictures the windows paint are drawn once more at twice the size, for
// a scale factor of 2: the same picture, four pixels for each. The icons are
// not (the desktop picks them from a window's list by size).
TEST_P(ArtworkSizeTest, PaintedPicturesHaveTheSamePictureAtTwiceTheSize) {
    const SizeCase& c = GetParam();
    // The three icons have no double-size version: they must have no bytes and an empty file name.
    const bool icon = c.which == Artwork::ProgramIcon || c.which == Artwork::BlueG16 ||
                      c.which == Artwork::BlueG32;
    if (icon) {
        EXPECT_TRUE(ArtworkBytes(c.which, ArtworkScale::Double).empty());
        EXPECT_EQ(ArtworkFileName(c.which, ArtworkScale::Double), "");
        return;
    }
    std::string expected_name = c.file_name;
    expected_name.insert(expected_name.find(".png"), "@2x");
    EXPECT_EQ(ArtworkFileName(c.which, ArtworkScale::Double), expected_name);

    const PngDecodeResult result = DecodeArtwork(c.which, ArtworkScale::Double);
    ASSERT_TRUE(result) << result.error;
    const DecodedImage& twice = *result.image;
    // ASSERT rather than EXPECT: the block loop reads up to (2w - 1, 2h - 1), which would throw on
    // a smaller picture.
    ASSERT_EQ(twice.width, 2 * c.width);
    ASSERT_EQ(twice.height, 2 * c.height);

    // Each 2 x 2 block, averaged, is close to the pixel it stands for: edges
    // and text are drawn anew at the larger size and differ a little; another
    // state's picture (another colour) would differ a lot.
    const DecodedImage& once = Decoded(c.which);
    // Sum of the absolute red, green and blue differences over every block; alpha is not part of
    // it.
    long total = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const Rgba p = PixelAt(once, x, y);
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgba q = PixelAt(twice, 2 * x + dx, 2 * y + dy);
                    r += q.r;
                    g += q.g;
                    b += q.b;
                }
            }
            // Integer division truncates each block's mean: reds of 100, 100, 101 and 101 give 402
            // / 4 = 100.
            total += std::abs(r / 4 - p.r) + std::abs(g / 4 - p.g) + std::abs(b / 4 - p.b);
        }
    }
    // Divides by the number of channel values compared: for a 29 x 26 picture, 3 * 754 = 2262.
    const double mean = static_cast<double>(total) / (3.0 * c.width * c.height);
    EXPECT_LT(mean, 10.0) << "mean difference per channel";
    // The corners, plain colour in every picture, are exactly the same.
    for (auto [x, y] :
         {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}}) {
        // Checks two opposite pixels of each corner's 2 x 2 block, alpha included, because
        // operator== compares all four channels.
        EXPECT_EQ(PixelAt(twice, 2 * x, 2 * y), PixelAt(once, x, y)) << x << "," << y;
        EXPECT_EQ(PixelAt(twice, 2 * x + 1, 2 * y + 1), PixelAt(once, x, y)) << x << "," << y;
    }
}

// Each instance is named by the file name up to its first dot, e.g. "back_normal".
INSTANTIATE_TEST_SUITE_P(AllPictures, ArtworkSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) {
                             std::string name = info.param.file_name;
                             return name.substr(0, name.find('.'));
                         });

// --- Stated colours at chosen pixels ---------------------------------------

struct PixelCase {
    Artwork which;
    int x, y;
    Rgba expected;
};

// Failure messages show the file name and the coordinate.
std::ostream& operator<<(std::ostream& out, const PixelCase& c) {
    return out << c.which << " at (" << c.x << "," << c.y << ")";
}

class ArtworkPixelTest : public ::testing::TestWithParam<PixelCase> {};

// An exact match of all four channels, alpha included.
TEST_P(ArtworkPixelTest, HasItsColour) {
    const PixelCase& c = GetParam();
    EXPECT_EQ(PixelAt(Decoded(c.which), c.x, c.y), c.expected);
}

// Rows 0 to 27 are the strip and row 28 its lighter bottom. Columns 0 and 999 and row 599 are the
// border, columns 998 and 997 the shading, and the page spans columns 1 to 996 and rows 29 to 598.
const PixelCase kBackgroundPixels[] = {
    // The title strip and its lighter bottom row.
    {Artwork::MainBackground, 0, 0, kStripBlue},
    {Artwork::MainBackground, 999, 0, kStripBlue},
    {Artwork::MainBackground, 500, 27, kStripBlue},
    {Artwork::MainBackground, 0, 28, kStripBottom},
    {Artwork::MainBackground, 500, 28, kStripBottom},
    {Artwork::MainBackground, 999, 28, kStripBottom},
    // The border below the strip.
    {Artwork::MainBackground, 0, 29, kStripBlue},
    {Artwork::MainBackground, 0, 598, kStripBlue},
    {Artwork::MainBackground, 999, 29, kStripBlue},
    {Artwork::MainBackground, 999, 300, kStripBlue},
    {Artwork::MainBackground, 0, 599, kStripBlue},
    {Artwork::MainBackground, 500, 599, kStripBlue},
    {Artwork::MainBackground, 999, 599, kStripBlue},
    // The shading inside the right border.
    {Artwork::MainBackground, 998, 29, kShadeOuter},
    {Artwork::MainBackground, 998, 598, kShadeOuter},
    {Artwork::MainBackground, 997, 29, kShadeInner},
    {Artwork::MainBackground, 997, 598, kShadeInner},
    // The page.
    {Artwork::MainBackground, 1, 29, kWhite},
    {Artwork::MainBackground, 996, 29, kWhite},
    {Artwork::MainBackground, 1, 598, kWhite},
    {Artwork::MainBackground, 996, 598, kWhite},
    {Artwork::MainBackground, 500, 300, kWhite},
};

INSTANTIATE_TEST_SUITE_P(MainBackground, ArtworkPixelTest, ::testing::ValuesIn(kBackgroundPixels));

// A title button's three pictures: the motif in each state's colour at pixels
// that the motif covers, on the strip blue.
struct TitleButton {
    // Index 0, 1 and 2 of pictures and colours belong together: each state's picture is checked
    // against the colour at the same index.
    std::array<Artwork, 3> pictures;  // normal, hover, pressed
    std::array<Rgba, 3> colours;
    // The same coordinates are checked in all three pictures of a button.
    std::vector<std::pair<int, int>> motif_pixels;
    int width, height;
};

const TitleButton kTitleButtons[] = {
    {{Artwork::BackNormal, Artwork::BackHover, Artwork::BackPressed},
     {{{163, 190, 232}, {116, 136, 166}, {186, 216, 220}}},
     {{14, 13}, {9, 13}, {20, 13}},
     29,
     26},
    {{Artwork::ForwardNormal, Artwork::ForwardHover, Artwork::ForwardPressed},
     {{{163, 190, 232}, {116, 136, 166}, {186, 216, 220}}},
     {{14, 13}, {19, 13}, {8, 13}},
     29,
     26},
    {{Artwork::HomeNormal, Artwork::HomeHover, Artwork::HomePressed},
     {{{217, 217, 218}, {246, 248, 250}, {122, 189, 251}}},
     {{14, 8}, {14, 13}, {9, 20}, {19, 20}},
     29,
     26},
    {{Artwork::MinimizeNormal, Artwork::MinimizeHover, Artwork::MinimizePressed},
     {{kWhite, {255, 144, 0}, {194, 0, 0}}},
     {{10, 14}, {6, 14}, {13, 15}},
     20,
     20},
    {{Artwork::CloseNormal, Artwork::CloseHover, Artwork::ClosePressed},
     {{kWhite, {255, 96, 0}, {167, 0, 0}}},
     {{9, 9}, {10, 10}, {6, 6}, {13, 6}},
     20,
     20},
};

// Expands the button table. For each picture, one case per motif pixel in that state's colour,
// plus its four corners in kStripBlue. Back alone gives 3 pictures * (3 motif pixels + 4 corners)
// = 21 cases.
std::vector<PixelCase> TitleButtonPixels() {
    std::vector<PixelCase> cases;
    for (const TitleButton& button : kTitleButtons) {
        for (std::size_t state = 0; state < 3; ++state) {
            const Artwork which = button.pictures[state];
            for (auto [x, y] : button.motif_pixels) {
                cases.push_back({which, x, y, button.colours[state]});
            }
            // Width and height count pixels, so the last column and row are one less.
            const int right = button.width - 1;
            const int bottom = button.height - 1;
            for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
                cases.push_back({which, x, y, kStripBlue});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TitleButtons, ArtworkPixelTest, ::testing::ValuesIn(TitleButtonPixels()));

// The search button's corners carry its state's colour. The icon pixels are exact colours at fixed
// points of each picture.
const PixelCase kSearchAndIconPixels[] = {
    {Artwork::SearchNormal, 0, 0, {0, 160, 242}},
    {Artwork::SearchNormal, 69, 29, {0, 160, 242}},
    {Artwork::SearchHover, 0, 0, {0, 69, 225}},
    {Artwork::SearchHover, 69, 29, {0, 69, 225}},
    {Artwork::SearchPressed, 0, 0, {0, 68, 131}},
    {Artwork::SearchPressed, 69, 29, {0, 68, 131}},
    // The G: its bar, its left side and its bottom; the white top of the square.
    {Artwork::ProgramIcon, 85, 64, kGoogleBlue},
    {Artwork::ProgramIcon, 30, 64, kGoogleBlue},
    {Artwork::ProgramIcon, 64, 98, kGoogleBlue},
    {Artwork::ProgramIcon, 64, 8, kWhite},
    // The blue square reaches the middle of each edge.
    {Artwork::BlueG16, 8, 0, kGoogleBlue},
    {Artwork::BlueG16, 8, 15, kGoogleBlue},
    {Artwork::BlueG16, 0, 8, kGoogleBlue},
    {Artwork::BlueG32, 16, 0, kGoogleBlue},
    {Artwork::BlueG32, 16, 31, kGoogleBlue},
    {Artwork::BlueG32, 31, 16, kGoogleBlue},
};

INSTANTIATE_TEST_SUITE_P(SearchAndIcons, ArtworkPixelTest,
                         ::testing::ValuesIn(kSearchAndIconPixels));

// --- Areas of one colour ----------------------------------------------------

struct UniformCase {
    const char* name;
    Artwork which;
    Box box;
    Rgba colour;
    friend void PrintTo(const UniformCase& c, std::ostream* out) { *out << c.name; }
};

class ArtworkUniformTest : public ::testing::TestWithParam<UniformCase> {};

TEST_P(ArtworkUniformTest, HoldsOnlyItsColour) {
    const UniformCase& c = GetParam();
    // Comparing with a one-element set fails on any other colour in the box, and the message
    // prints the box.
    EXPECT_EQ(ColoursIn(Decoded(c.which), c.box), std::set<Rgba>{c.colour}) << c.box;
}

// The four page boxes overlap and together cover the page except columns 387 to 673, rows 121 to
// 217. That gap is the box kContainsCases and the logo test search.
const UniformCase kUniformCases[] = {
    // The strip holds nothing but the product name; the title buttons and the
    // About label sit right of it.
    {"StripAboveName", Artwork::MainBackground, {0, 0, 999, 4}, kStripBlue},
    {"StripBelowName", Artwork::MainBackground, {0, 21, 999, 27}, kStripBlue},
    {"StripLeftOfName", Artwork::MainBackground, {0, 0, 10, 27}, kStripBlue},
    {"StripUnderControls", Artwork::MainBackground, {164, 0, 999, 27}, kStripBlue},
    {"StripBottomRow", Artwork::MainBackground, {0, 28, 999, 28}, kStripBottom},
    {"LeftBorder", Artwork::MainBackground, {0, 29, 0, 599}, kStripBlue},
    {"RightBorder", Artwork::MainBackground, {999, 29, 999, 599}, kStripBlue},
    {"BottomBorder", Artwork::MainBackground, {0, 599, 999, 599}, kStripBlue},
    {"OuterShading", Artwork::MainBackground, {998, 29, 998, 598}, kShadeOuter},
    {"InnerShading", Artwork::MainBackground, {997, 29, 997, 598}, kShadeInner},
    // The page is white everywhere outside the logo's box.
    {"PageAboveLogo", Artwork::MainBackground, {1, 29, 996, 120}, kWhite},
    {"PageBelowLogo", Artwork::MainBackground, {1, 218, 996, 598}, kWhite},
    {"PageLeftOfLogo", Artwork::MainBackground, {1, 29, 386, 598}, kWhite},
    {"PageRightOfLogo", Artwork::MainBackground, {674, 29, 996, 598}, kWhite},
    // The search button's field around its text.
    {"SearchNormalEdge", Artwork::SearchNormal, {0, 0, 69, 3}, {0, 160, 242}},
    {"SearchHoverEdge", Artwork::SearchHover, {0, 26, 69, 29}, {0, 69, 225}},
    {"SearchPressedEdge", Artwork::SearchPressed, {0, 0, 3, 29}, {0, 68, 131}},
};

// The instance names come from the name field, so they must stay unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Areas, ArtworkUniformTest, ::testing::ValuesIn(kUniformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Things drawn somewhere inside an area ---------------------------------

struct ContainsCase {
    const char* name;
    Artwork which;
    Box box;
    // A predicate tried on each distinct colour in the box.
    std::function<bool(Rgba)> matches;
    friend void PrintTo(const ContainsCase& c, std::ostream* out) { *out << c.name; }
};

class ArtworkContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ArtworkContainsTest, HasAMatchingPixel) {
    const ContainsCase& c = GetParam();
    const std::set<Rgba> colours = ColoursIn(Decoded(c.which), c.box);
    // Passes if at least one distinct colour in the box satisfies the predicate.
    EXPECT_TRUE(std::ranges::any_of(colours, c.matches)) << c.box;
}

// Captures the colour by value, so the predicate outlives the argument.
std::function<bool(Rgba)> Is(Rgba colour) {
    return [colour](Rgba p) { return p == colour; };
}

// Opaque, with blue at least 128 and ahead of red by more than 64 and of green by more than 32.
// kGoogleBlue (66, 133, 244) passes, as does kStripBlue (0, 68, 131); kWhite fails.
bool IsBlueInk(Rgba p) { return p.a == 255 && p.b >= 128 && p.b > p.r + 64 && p.b > p.g + 32; }

const ContainsCase kContainsCases[] = {
    {"ProductName", Artwork::MainBackground, {11, 5, 163, 20}, Is(kWhite)},
    {"LogoBlue", Artwork::MainBackground, {387, 121, 673, 217}, Is(kGoogleBlue)},
    {"LogoRed", Artwork::MainBackground, {387, 121, 673, 217}, Is(kGoogleRed)},
    {"LogoYellow", Artwork::MainBackground, {387, 121, 673, 217}, Is(kGoogleYellow)},
    {"LogoGreen", Artwork::MainBackground, {387, 121, 673, 217}, Is(kGoogleGreen)},
    {"MakerName", Artwork::MainBackground, {600, 190, 656, 212}, IsBlueInk},
    {"SearchNormalText", Artwork::SearchNormal, {20, 8, 49, 21}, Is(kWhite)},
    {"SearchHoverText", Artwork::SearchHover, {20, 8, 49, 21}, Is(kWhite)},
    {"SearchPressedText", Artwork::SearchPressed, {20, 8, 49, 21}, Is(kWhite)},
    {"BlueG16Letter", Artwork::BlueG16, {4, 4, 11, 11}, Is(kWhite)},
    {"BlueG32Letter", Artwork::BlueG32, {8, 8, 23, 23}, Is(kWhite)},
};

INSTANTIATE_TEST_SUITE_P(Marks, ArtworkContainsTest, ::testing::ValuesIn(kContainsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The logo's letters, left to right, in the logo's colours.
TEST(ArtworkLogoTest, LettersRunInTheLogosColours) {
    // Scans the logo box one column at a time. Within a column, colours come in std::set order (by
    // r, g, b, a), not top to bottom.
    const DecodedImage& page = Decoded(Artwork::MainBackground);
    const std::array logo_colours = {kGoogleBlue, kGoogleRed, kGoogleYellow, kGoogleGreen};
    std::vector<Rgba> sequence;
    for (int x = 387; x <= 673; ++x) {
        for (Rgba colour : ColoursIn(page, {x, 121, x, 217})) {
            const bool in_logo = std::ranges::find(logo_colours, colour) != logo_colours.end();
            // Appends a logo colour only when it differs from the last one, so a run of blue
            // columns adds one blue.
            if (in_logo && (sequence.empty() || sequence.back() != colour)) {
                sequence.push_back(colour);
            }
        }
    }
    // Six runs: blue and red each appear twice, in runs that are not next to each other.
    EXPECT_EQ(sequence, (std::vector<Rgba>{kGoogleBlue, kGoogleRed, kGoogleYellow, kGoogleBlue,
                                           kGoogleGreen, kGoogleRed}));
}

// --- Icons with soft corners ------------------------------------------------

class SoftCornerTest : public ::testing::TestWithParam<Artwork> {};

TEST_P(SoftCornerTest, CornersFadeOutAndTheMiddleIsOpaque) {
    const DecodedImage& icon = Decoded(GetParam());
    ASSERT_GT(icon.width, 0);
    // One value serves both axes; every icon in the size table is square (128, 16, 32).
    const int last = icon.width - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
        EXPECT_EQ(PixelAt(icon, x, y).a, 0) << "corner " << x << "," << y;
    }
    // Integer halves give the centre pixel: (8, 8) in the 16-pixel icon.
    EXPECT_EQ(PixelAt(icon, icon.width / 2, icon.height / 2).a, 255);
    // Between a corner and the middle of the top edge the alpha rises through
    // partly transparent values.
    std::set<int> partial;
    // Walks the top row from the left corner to the middle. At least two distinct partial alphas
    // are required, so one hard step from clear to opaque fails.
    for (int x = 0; x <= icon.width / 2; ++x) {
        const int alpha = PixelAt(icon, x, 0).a;
        if (alpha > 0 && alpha < 255) {
            partial.insert(alpha);
        }
    }
    EXPECT_GE(partial.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Icons, SoftCornerTest,
                         ::testing::Values(Artwork::ProgramIcon, Artwork::BlueG16,
                                           Artwork::BlueG32));

}  // namespace
}  // namespace qinvara
