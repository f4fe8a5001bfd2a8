// Feeds the code-page conversions any bytes, both ways: what comes out is
// always well-formed in its code page, and a conversion of well-formed text
// there and back gives each character back, or one U+FFFD a byte for the
// few that the code page has no place for (private-use ones the GB18030
// tables dropped, such as U+E83B).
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

// The length of the UTF-8 character that starts with `lead`, in a string
// already known to be well-formed.
std::size_t CharacterLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Well-formed UTF-8 there and back, character by character.
void CheckRoundTrip(std::string_view utf8) {
    std::string expected;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::string_view character =
            utf8.substr(i, CharacterLength(static_cast<unsigned char>(utf8[i])));
        const std::string back = qinvara::ToUtf8(qinvara::FromUtf8(character));
        std::string replaced;
        for (std::size_t k = 0; k < character.size(); ++k) replaced += kReplacement;
        Require(back == character || back == replaced, "a character came back as another one");
        expected += back;
        i += character.size();
    }
    Require(qinvara::ToUtf8(qinvara::FromUtf8(utf8)) == expected,
            "a text came back otherwise than its characters one by one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Code page to UTF-8: a Text ends at its first NUL.
    const qinvara::Text text(bytes);
    const std::string utf8 = qinvara::ToUtf8(text);
    Require(IsUtf8(utf8), "ToUtf8 gave malformed UTF-8");
    Require(utf8.find('\0') == std::string::npos, "ToUtf8 gave a NUL");
    // What came out is well-formed, and came from the code page.
    CheckRoundTrip(utf8);

    // UTF-8 to the code page: any bytes, NULs and all.
    const qinvara::Text back = qinvara::FromUtf8(bytes);
    Require(IsUtf8(qinvara::ToUtf8(back)), "FromUtf8 gave text that does not convert cleanly");
    if (IsUtf8(bytes) && bytes.find('\0') == std::string_view::npos) CheckRoundTrip(bytes);
    return 0;
}
