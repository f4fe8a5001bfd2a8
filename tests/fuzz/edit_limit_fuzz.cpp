// Feeds the edit limit any field content and insertion, UTF-8 or not: the
// part let in is a prefix of the insertion that ends where a character ends
// and keeps the field within its limit in the code page.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/EditLimit.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/CodePage.h"

using qinvara::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto maxBytes = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string current = input.ConsumeRandomLengthString(400);
    const std::string insertion = input.ConsumeRemainingBytesAsString();

    const std::string fitting = qinvara::forms::FittingInsertion(current, insertion, maxBytes);
    Require(insertion.compare(0, fitting.size(), fitting) == 0,
            "what is let in is not the start of the insertion");
    const std::size_t used = qinvara::FromUtf8(current).size();
    if (!fitting.empty()) {
        Require(used + qinvara::FromUtf8(fitting).size() <= maxBytes,
                "the field is over its limit");
    }
    // For well-formed insertions: the cut falls between characters, and the
    // next character would not have fitted.
    const bool wellFormed = qinvara::ToUtf8(qinvara::FromUtf8(insertion)) == insertion;
    if (wellFormed && fitting.size() < insertion.size()) {
        const auto next = static_cast<unsigned char>(insertion[fitting.size()]);
        Require((next & 0xC0) != 0x80, "the cut falls inside a character");
        const std::size_t length = next < 0x80 ? 1 : next < 0xE0 ? 2 : next < 0xF0 ? 3 : 4;
        const std::string longer = insertion.substr(0, fitting.size() + length);
        Require(used + qinvara::FromUtf8(longer).size() > maxBytes,
                "stopped before a character that fits");
    }
    return 0;
}
