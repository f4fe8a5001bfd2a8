// Feeds the PNG decoder damaged and made-up files: it either gives an image
// of the size it says, within its side limit, or an error naming the picture.
#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/PngImage.h"
#include "tests/fuzz/fuzz_check.h"

using qinvara::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qinvara::PngDecodeResult result =
        qinvara::DecodePng(std::span<const unsigned char>(data, size), "fuzzed.png");
    if (!result) {
        Require(result.error.rfind("fuzzed.png: ", 0) == 0, "an error without the picture's name");
        return 0;
    }
    const qinvara::DecodedImage& image = *result.image;
    Require(result.error.empty(), "an image with an error");
    Require(image.width > 0 && image.height > 0, "an image without pixels");
    Require(image.width <= qinvara::MaxPngSide && image.height <= qinvara::MaxPngSide,
            "an image past the side limit");
    Require(image.rgba.size() ==
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4,
            "pixels and size disagree");
    return 0;
}
