// Feeds BytesToText any body: the text is the bytes before the first NUL,
// ends with its terminator, and nothing throws.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "update/BytesToText.h"

using qinvara::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qinvara::Bytes body;
    Require(body.Append(reinterpret_cast<const char*>(data), size), "no memory for the body");
    const qinvara::Text text = qinvara::BytesToText(body);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Require(text.view() == bytes.substr(0, bytes.find('\0')),
            "the text is not the bytes before the first NUL");
    Require(std::strlen(text.c_str()) == text.size(), "the text holds a NUL");
    return 0;
}
