// Decoding a PNG file held in memory into 8-bit RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qinvara {

struct DecodedImage {
    int width = 0;
    int height = 0;
    // Row after row from the top, four bytes a pixel (red, green, blue, alpha),
    // no padding: width * height * 4 bytes.
    std::vector<std::uint8_t> rgba;
};

// Either the image or, when there is none, why.
struct PngDecodeResult {
    std::optional<DecodedImage> image;
    // "<what>: <reason>"; empty when the image was decoded.
    std::string error;

    explicit operator bool() const { return image.has_value(); }
};

// Images wider or taller than this are refused rather than allocated.
inline constexpr int MaxPngSide = 4096;

// Any PNG colour type and bit depth becomes 8-bit RGBA: palettes and grey are
// expanded, a transparent colour becomes alpha, images without alpha get an
// opaque one and 16-bit samples keep their high byte. Gamma is not applied.
// Damaged data of any kind (a wrong signature, a cut-off file, a bad chunk
// CRC, a broken compressed stream) gives an error; `what` names the picture
// in its message.
PngDecodeResult DecodePng(std::span<const unsigned char> png, std::string_view what);

// Where DecodePngInto writes: for an image of `width` by `height` pixels,
// the first byte of its top row, and in `stride` the bytes from one row's
// start to the next (at least width * 4); null when there is no room.
using PngRowsFor = std::function<std::uint8_t*(int width, int height, std::ptrdiff_t& stride)>;

// As DecodePng, but into memory the caller owns (a cairo surface's, say),
// so that the pixels are written once. Returns the error, empty when the
// image was decoded. The rows hold RGBA as above; bytes past width * 4 in a
// row are left as they were.
std::string DecodePngInto(std::span<const unsigned char> png, std::string_view what,
                          const PngRowsFor& rowsFor);

}  // namespace qinvara
