/*
 * Tests DecodePng and DecodePngInto against PNG files built byte by byte with the handmade_png
 * helpers, and against one embedded artwork file. A parameterised suite covers each colour type,
 * bit depth, transparency chunk, filter and interlace case, checking the 8-bit RGBA pixels row
 * after row. A second suite damages valid files in many ways and demands a failure whose error
 * starts with the picture's name. The remaining tests pin down the side limit, bytes after the end
 * chunk, and DecodePngInto's use of its memory callback: stride, padding, refusal and when memory
 * is asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/Artwork.h"
#include "assets/PngImage.h"
#include "tests/unit/handmade_png.h"

namespace qinvara {
namespace {

using testing::ByteVector;
using testing::FindChunk;
using testing::FixChunkCrc;
using testing::HandmadePng;
using testing::kNoChunk;
using testing::PngChunk;
using testing::PngHeader;

// Colour type codes as the PNG header stores them. 5 is not a valid type, which UnknownColourType
// relies on.
constexpr std::uint8_t kGrey = 0;
constexpr std::uint8_t kRgb = 2;
constexpr std::uint8_t kPalette = 3;
constexpr std::uint8_t kGreyAlpha = 4;
constexpr std::uint8_t kRgba = 6;

// One pixel in R, G, B, A byte order, the layout of image.rgba.
struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    // Unary + prints each byte as a number rather than as a character.
    friend std::ostream& operator<<(std::ostream& out, const Rgba& p) {
        return out << "RGBA(" << +p.r << "," << +p.g << "," << +p.b << "," << +p.a << ")";
    }
};

// Splits the flat rgba buffer into four-byte pixels. The i + 3 bound drops a trailing partial
// pixel instead of reading past the end.
std::vector<Rgba> PixelsOf(const DecodedImage& image) {
    std::vector<Rgba> pixels;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        pixels.push_back({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
    }
    return pixels;
}

// --- Every colour type and bit depth comes out as 8-bit RGBA ---------------

struct ConversionCase {
    const char* name;
    // Width, height, bit depth, colour type and, in the interlaced case, a fifth field set to 1.
    PngHeader header;
    ByteVector scanlines;  // each row led by its filter byte
    // Whole extra chunks, such as PLTE or tRNS, handed to HandmadePng with the image data.
    std::vector<ByteVector> chunks;
    std::vector<Rgba> expected;  // row after row
    friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
};

class PngConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Checks success, an empty error, the header's size and every pixel in order.
TEST_P(PngConversionTest, GivesEightBitRgba) {
    const ConversionCase& c = GetParam();
    const ByteVector png = HandmadePng(c.header, c.scanlines, c.chunks);

    const PngDecodeResult result = DecodePng(png, "test.png");

    // On failure, ASSERT stops the test before result.image is dereferenced.
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.image->width, static_cast<int>(c.header.width));
    EXPECT_EQ(result.image->height, static_cast<int>(c.header.height));
    EXPECT_EQ(PixelsOf(*result.image), c.expected);
}

// PLTE data is three bytes per entry, red, green, blue; nine bytes make three entries.
ByteVector Palette(std::initializer_list<unsigned char> rgb) {
    return PngChunk("PLTE", ByteVector(rgb));
}
// For palette images tRNS holds an alpha per entry. For grey and RGB it holds one 16-bit sample
// per channel naming the one colour that is fully transparent, so 0,10,0,20,0,30 makes exactly
// 10,20,30 clear while 10,20,31 stays opaque.
ByteVector Transparency(std::initializer_list<unsigned char> bytes) {
    return PngChunk("tRNS", ByteVector(bytes));
}

// Worked bytes: Grey1's 1010 0000 holds pixels 1, 0, 1 from the high bit down, giving white,
// black, white. Grey4's 0x3F is 3 and 15, each scaled by 17 to 0x33 and 255. Palette2's 00 01 10
// 00 gives indices 0, 1, 2. FilteredRows' filter byte 2 adds the row above: 10+5, 20+5, 30+5. In
// Interlaced, each pass's row leads with its own filter byte.
const ConversionCase kConversionCases[] = {
    {"Rgb8",
     {2, 1, 8, kRgb},
     {0, 10, 20, 30, 200, 150, 100},
     {},
     {{10, 20, 30, 255}, {200, 150, 100, 255}}},
    {"Rgba8",
     {2, 1, 8, kRgba},
     {0, 1, 2, 3, 4, 250, 251, 252, 0},
     {},
     {{1, 2, 3, 4}, {250, 251, 252, 0}}},
    {"Grey8", {2, 1, 8, kGrey}, {0, 0x00, 0x80}, {}, {{0, 0, 0, 255}, {128, 128, 128, 255}}},
    {"Grey1",
     {3, 1, 1, kGrey},
     {0, 0b1010'0000},
     {},
     {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
    {"Grey4", {2, 1, 4, kGrey}, {0, 0x3F}, {}, {{0x33, 0x33, 0x33, 255}, {255, 255, 255, 255}}},
    {"GreyAlpha8",
     {2, 1, 8, kGreyAlpha},
     {0, 100, 50, 200, 255},
     {},
     {{100, 100, 100, 50}, {200, 200, 200, 255}}},
    {"Palette8",
     {3, 1, 8, kPalette},
     {0, 2, 0, 1},
     {Palette({255, 0, 0, 0, 255, 0, 0, 0, 255})},
     {{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}},
    // Entries that the transparency chunk leaves out are opaque.
    {"Palette2WithTransparency",
     {3, 1, 2, kPalette},
     {0, 0b00'01'10'00},
     {Palette({9, 8, 7, 6, 5, 4, 3, 2, 1}), Transparency({0, 128})},
     {{9, 8, 7, 0}, {6, 5, 4, 128}, {3, 2, 1, 255}}},
    {"RgbWithTransparentColour",
     {2, 1, 8, kRgb},
     {0, 10, 20, 30, 10, 20, 31},
     {Transparency({0, 10, 0, 20, 0, 30})},
     {{10, 20, 30, 0}, {10, 20, 31, 255}}},
    {"GreyWithTransparentGrey",
     {2, 1, 8, kGrey},
     {0, 0x80, 0x81},
     {Transparency({0, 0x80})},
     {{128, 128, 128, 0}, {129, 129, 129, 255}}},
    // Sixteen-bit samples keep their high byte.
    {"Rgb16",
     {1, 1, 16, kRgb},
     {0, 0xAB, 0x12, 0xCD, 0x34, 0xEF, 0x56},
     {},
     {{0xAB, 0xCD, 0xEF, 255}}},
    {"Rgba16",
     {1, 1, 16, kRgba},
     {0, 0x01, 0xFF, 0x02, 0xFF, 0x03, 0xFF, 0x7F, 0x01},
     {},
     {{0x01, 0x02, 0x03, 0x7F}}},
    {"Grey16", {1, 1, 16, kGrey}, {0, 0x12, 0x34}, {}, {{0x12, 0x12, 0x12, 255}}},
    // The second row is stored as its difference to the first ("up" filter).
    {"FilteredRows",
     {1, 2, 8, kRgb},
     {0, 10, 20, 30, 2, 5, 5, 5},
     {},
     {{10, 20, 30, 255}, {15, 25, 35, 255}}},
    // Adam7 in a 2x2 image: pass 1 holds (0,0), pass 6 (1,0), pass 7 the second row.
    {"Interlaced",
     {2, 2, 8, kRgb, 1},
     {0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 4, 4, 4},
     {},
     {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}}},
};

// The lambda names each generated test after its case, so a failure names the exact case.
INSTANTIATE_TEST_SUITE_P(ColourTypes, PngConversionTest, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Damaged data is an error, never a crash -------------------------------

// A small valid file with an ancillary chunk, so damage in each kind of chunk
// can be tried.
ByteVector SmallRgbPng() {
    // tEXt data is a keyword, a zero byte, then the text.
    const ByteVector text = {'T', 'i', 't', 'l', 'e', 0, 'x'};
    // Two rows, each a filter byte 0 then two RGB pixels, so the bytes 1 to 12 are the pixel
    // values later tests expect back.
    return HandmadePng({2, 2, 8, kRgb}, ByteVector{0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12},
                       {PngChunk("tEXt", text)});
}

// Copies a real file from the program's artwork so cases can cut and change it.
ByteVector EmbeddedPng() {
    const auto bytes = ArtworkBytes(Artwork::MainBackground);
    return ByteVector(bytes.begin(), bytes.end());
}

// resize to a smaller length drops the tail; png arrives by value, so the caller's bytes are
// untouched.
ByteVector Cut(ByteVector png, std::size_t length) {
    png.resize(length);
    return png;
}

// Flips a bit in the chunk's data (or, with the data's length as the index,
// in its CRC), and makes the CRC right again only when asked.
ByteVector Damage(ByteVector png, const char* chunk, std::size_t index, bool fix_crc) {
    // The offset is the chunk's start. Adding 8 skips the 4-byte length and 4-byte type to reach
    // the data, so an index equal to the data length lands on the CRC's first byte.
    const std::size_t offset = FindChunk(png, chunk);
    if (offset == kNoChunk) {
        // A missing chunk gives an empty file, which must also fail to decode.
        return {};
    }
    // XOR with 0x10 flips one bit of that byte.
    png.at(offset + 8 + index) ^= 0x10;
    if (fix_crc) {
        // With the CRC made right again, only checks deeper than the chunk CRC can find the
        // change.
        FixChunkCrc(png, offset);
    }
    return png;
}

// Swaps everything from the IDAT up to IEND for one IDAT chunk carrying the given stream, keeping
// the header and the tEXt chunk.
ByteVector WithImageData(ByteVector zlib_stream) {
    ByteVector png = SmallRgbPng();
    const std::size_t offset = FindChunk(png, "IDAT");
    const std::size_t end = FindChunk(png, "IEND");
    const ByteVector idat = PngChunk("IDAT", zlib_stream);
    png.erase(png.begin() + static_cast<std::ptrdiff_t>(offset),
              png.begin() + static_cast<std::ptrdiff_t>(end));
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(offset), idat.begin(), idat.end());
    return png;
}

// The header is what is under test; the four data bytes only fill the image data.
ByteVector WithHeader(const PngHeader& header) {
    return HandmadePng(header, ByteVector{0, 1, 2, 3});
}

// A black 8-bit grey image with all its data, so only its size can be wrong.
ByteVector BlackGreyImage(std::uint32_t width, std::uint32_t height) {
    // Each row is a filter byte then one byte a pixel, width + 1 bytes in all, times height rows.
    // All zero means filter none and black pixels.
    return HandmadePng({width, height, 8, kGrey}, ByteVector(std::size_t{width + 1} * height, 0));
}

struct DamageCase {
    const char* name;
    // A factory rather than bytes, so each case builds its file only when its test runs.
    std::function<ByteVector()> make;
    friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

class PngDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Every damaged file must fail with no image, and with an error that starts with the given name
// and says more after it.
TEST_P(PngDamageTest, GivesAnErrorNamingThePicture) {
    const ByteVector png = GetParam().make();

    const PngDecodeResult result = DecodePng(png, "back_normal.png");

    EXPECT_FALSE(result);
    EXPECT_FALSE(result.image.has_value());
    const std::string prefix = "back_normal.png: ";
    ASSERT_GT(result.error.size(), prefix.size()) << result.error;
    EXPECT_EQ(result.error.substr(0, prefix.size()), prefix);
}

// IHDR data is 13 bytes, so index 13 hits its CRC. An IEND chunk is 12 bytes (length, type, CRC,
// no data), so cutting 12 drops just that chunk when it ends the file.
const std::size_t kHeaderDataSize = 13;
const std::size_t kEndChunkSize = 12;

// The signature is 8 bytes, so a cut at 8 leaves only it, a cut at 5 leaves part of it, and a cut
// at 20 ends inside the header chunk. HeaderDataChanged alters a header byte but leaves the old
// CRC, which then no longer matches.
const DamageCase kDamageCases[] = {
    {"Empty", [] { return ByteVector{}; }},
    {"SignatureOnly", [] { return Cut(EmbeddedPng(), 8); }},
    {"SignatureCut", [] { return Cut(EmbeddedPng(), 5); }},
    {"WrongSignature",
     [] {
         ByteVector png = EmbeddedPng();
         png[1] = 'Q';
         return png;
     }},
    {"NotAPngAtAll", [] { return ByteVector{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; }},
    {"CutInHeader", [] { return Cut(EmbeddedPng(), 20); }},
    {"CutInImageData",
     [] {
         ByteVector png = EmbeddedPng();
         return Cut(png, png.size() / 2);
     }},
    {"EndChunkMissing",
     [] {
         ByteVector png = EmbeddedPng();
         return Cut(png, png.size() - kEndChunkSize);
     }},
    {"HeaderCrcWrong", [] { return Damage(EmbeddedPng(), "IHDR", kHeaderDataSize, false); }},
    {"HeaderDataChanged", [] { return Damage(EmbeddedPng(), "IHDR", 9, false); }},
    {"ImageDataCrcWrong", [] { return Damage(EmbeddedPng(), "IDAT", 40, false); }},
    {"TextChunkCrcWrong", [] { return Damage(SmallRgbPng(), "tEXt", 2, false); }},
    {"ImageDataStreamChecksumWrong",
     [] {
         // The last byte of the image data is the stream's Adler-32.
         ByteVector png = SmallRgbPng();
         const std::size_t offset = FindChunk(png, "IDAT");
         // The IDAT data length is the distance to IEND less the chunk's 12 bytes of length, type
         // and CRC, on the assumption that IEND directly follows IDAT.
         const std::size_t data_size = FindChunk(png, "IEND") - offset - 12;
         return Damage(png, "IDAT", data_size - 1, true);
     }},
    {"ImageDataStreamInvalidBlock",
     [] {
         return WithImageData({0x78, 0x01, 0xFF, 0xFF, 0xFF});
     }},
    {"ImageDataStreamNotZlib",
     [] {
         return WithImageData({0x00, 0x00, 0x01, 0x02, 0x03});
     }},
    {"ImageDataTooShort",
     [] {
         // StoredZlib wraps bytes uncompressed. Three bytes are fewer than the 14 the 2x2 RGB
         // image needs, and the next case's 40 are more.
         return WithImageData(testing::StoredZlib(ByteVector{0, 1, 2}));
     }},
    {"ImageDataLongerThanTheImage",
     [] { return WithImageData(testing::StoredZlib(ByteVector(40, 0))); }},
    {"ImageDataMissing",
     [] {
         // Leaves a file with its header, tEXt and end chunk but no image data.
         ByteVector png = SmallRgbPng();
         const std::size_t offset = FindChunk(png, "IDAT");
         png.erase(png.begin() + static_cast<std::ptrdiff_t>(offset),
                   png.begin() + static_cast<std::ptrdiff_t>(FindChunk(png, "IEND")));
         return png;
     }},
    {"ZeroWidth",
     [] {
         // A zero width in the header alone is enough to fail.
         return WithHeader({0, 1, 8, kGrey});
     }},
    {"TooWide", [] { return BlackGreyImage(MaxPngSide + 1, 1); }},
    {"TooTall", [] { return BlackGreyImage(1, MaxPngSide + 1); }},
    {"HugeBothWays",
     [] {
         // Both sides at 0x7FFFFFFF with only four data bytes behind them.
         return WithHeader({0x7FFF'FFFF, 0x7FFF'FFFF, 8, kRgba});
     }},
    {"UnknownColourType",
     [] {
         return WithHeader({1, 1, 8, 5});
     }},
    {"BitDepthNotAllowedForRgb",
     [] {
         // The PNG standard allows RGB only at depths 8 and 16.
         return WithHeader({1, 1, 4, kRgb});
     }},
    {"PaletteMissing",
     [] {
         // The palette colour type needs a PLTE chunk, and none is added.
         return WithHeader({1, 1, 8, kPalette});
     }},
};

INSTANTIATE_TEST_SUITE_P(Damage, PngDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The damage cases must start from files that decode, or they would prove nothing.
TEST(PngDamageBaseTest, UndamagedFilesDecode) {
    // Both base files used by the damage cases must decode untouched.
    for (const ByteVector& png : {SmallRgbPng(), EmbeddedPng()}) {
        const PngDecodeResult result = DecodePng(png, "base.png");
        EXPECT_TRUE(result) << result.error;
    }
}

// libpng names the faulty header field only in a warning before its error.
TEST(PngDecodeTest, ErrorSaysWhichHeaderFieldIsWrong) {
    // The message must carry libpng's own wording for the bad field, which reaches the result only
    // through the warning.
    const PngDecodeResult result = DecodePng(WithHeader({0, 1, 8, kGrey}), "test.png");

    ASSERT_FALSE(result);
    EXPECT_NE(result.error.find("width is zero"), std::string::npos) << result.error;
}

TEST(PngDecodeTest, LargestAllowedSidesDecode) {
    // A side of exactly MaxPngSide, with the other side 1, decodes both ways round.
    for (auto [width, height] : {std::pair{MaxPngSide, 1}, {1, MaxPngSide}}) {
        const PngDecodeResult result = DecodePng(BlackGreyImage(width, height), "test.png");

        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.image->width, width);
        EXPECT_EQ(result.image->height, height);
    }
}

TEST(PngDecodeTest, BytesAfterTheEndChunkAreIgnored) {
    ByteVector png = SmallRgbPng();
    // Five bytes appended after IEND must be ignored.
    png.insert(png.end(), {1, 2, 3, 4, 5});

    const PngDecodeResult result = DecodePng(png, "test.png");

    ASSERT_TRUE(result) << result.error;
    // The last pixel coming out as 10,11,12 shows the whole image came through.
    EXPECT_EQ(PixelsOf(*result.image).back(), (Rgba{10, 11, 12, 255}));
}

// --- Decoding into the caller's memory -------------------------------------

// Rows longer than the pixels (a cairo surface's or a pixbuf's padding): each
// row lands at its stride and the padding keeps its bytes.
TEST(PngDecodeIntoTest, WritesEachRowAtItsStrideAndLeavesThePadding) {
    // An 11-byte stride is two 4-byte pixels plus 3 bytes of padding. The memory is filled with
    // 0xEE so written bytes can be told from untouched ones.
    constexpr std::ptrdiff_t kStride = 2 * 4 + 3;
    std::vector<std::uint8_t> memory(2 * kStride, 0xEE);
    int askedWidth = 0, askedHeight = 0;

    // The callback gets the width and height, sets the stride through its reference and returns
    // where to write. Row r then starts at r times the stride.
    const std::string error = DecodePngInto(SmallRgbPng(), "test.png",
                                            [&](int width, int height, std::ptrdiff_t& stride) {
                                                askedWidth = width;
                                                askedHeight = height;
                                                stride = kStride;
                                                return memory.data();
                                            });

    // An empty string means DecodePngInto succeeded.
    ASSERT_EQ(error, "");
    EXPECT_EQ(askedWidth, 2);
    EXPECT_EQ(askedHeight, 2);
    const std::vector<std::uint8_t> expected = {1, 2, 3, 255, 4,  5,  6,  255, 0xEE, 0xEE, 0xEE,
                                                7, 8, 9, 255, 10, 11, 12, 255, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(memory, expected);
}

TEST(PngDecodeIntoTest, MemoryThatCannotBeHadIsAnErrorNamingThePicture) {
    struct Case {
        const char* name;
        std::ptrdiff_t stride;
        bool memory;
        const char* error;
    };
    // A null pointer is refused as no memory. A stride of 7, under the 8 bytes a two-pixel row
    // needs, is refused as too short. In both cases not one byte of the memory may change.
    for (const Case& c :
         {Case{"none given", 8, false, "test.png: no memory for the picture"},
          Case{"rows too short", 7, true, "test.png: the rows given are too short"}}) {
        std::vector<std::uint8_t> memory(64, 0xEE);
        const std::string error =
            DecodePngInto(SmallRgbPng(), "test.png", [&](int, int, std::ptrdiff_t& stride) {
                stride = c.stride;
                return c.memory ? memory.data() : nullptr;
            });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(memory, std::vector<std::uint8_t>(64, 0xEE)) << c.name;
    }
}

// A file damaged in its header is refused before any memory is asked for.
TEST(PngDecodeIntoTest, DamagedHeaderAsksForNoMemory) {
    // Records whether the callback ran at all.
    bool asked = false;
    const std::string error =
        DecodePngInto(WithHeader({0, 1, 8, kGrey}), "test.png", [&](int, int, std::ptrdiff_t&) {
            asked = true;
            return static_cast<std::uint8_t*>(nullptr);
        });
    // The header check runs, and fails, before the callback is ever called.
    EXPECT_NE(error.find("width is zero"), std::string::npos) << error;
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace qinvara
