// Feeds the code-page conversions any bytes, both ways: what comes out is
// always well-formed in its code page, and a conversion of well-formed text
// there and back gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "text/CodePage.h"

using qinvara::fuzz::Require;

namespace {

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Code page to UTF-8: a Text ends at its first NUL.
    const qinvara::Text text(bytes);
    const std::string utf8 = qinvara::ToUtf8(text);
    Require(IsUtf8(utf8), "ToUtf8 gave malformed UTF-8");
    Require(utf8.find('\0') == std::string::npos, "ToUtf8 gave a NUL");
    // What came out is well-formed, so the way back and forth again keeps it.
    Require(qinvara::ToUtf8(qinvara::FromUtf8(utf8)) == utf8,
            "UTF-8 from the code page did not survive the way back");

    // UTF-8 to the code page: any bytes, NULs and all.
    const qinvara::Text back = qinvara::FromUtf8(bytes);
    Require(IsUtf8(qinvara::ToUtf8(back)), "FromUtf8 gave text that does not convert cleanly");
    if (IsUtf8(bytes) && bytes.find('\0') == std::string_view::npos) {
        Require(qinvara::ToUtf8(back) == bytes, "well-formed UTF-8 did not survive the round trip");
    }
    return 0;
}
