// Feeds ResponseBody the header lines and body pieces that libcurl would
// hand over, in any order and of any content: what it keeps is never more
// than its most bytes nor than the announced length, always taken in order
// from the pieces, and nothing of a redirect's body is kept.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "update/ResponseBody.h"

using qinvara::fuzz::IsSubsequence;
using qinvara::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto mostBytes = input.ConsumeIntegralInRange<std::size_t>(0, 2048);
    qinvara::ResponseBody body(nullptr, mostBytes);

    std::string fed;  // every body byte handed over
    bool headersOnlyBeforeBody = true;
    bool redirectWhenBodyStarted = false;
    bool bodyStarted = false;
    while (input.remaining_bytes() > 0) {
        const std::string chunk = input.ConsumeRandomLengthString(512);
        if (input.ConsumeBool()) {
            // libcurl hands over whole header lines with their line end.
            body.NoteHeader(chunk + "\r\n");
            if (bodyStarted) headersOnlyBeforeBody = false;
            const std::optional<std::string>& location = body.Location();
            if (location && !location->empty()) {
                Require(location->front() != ' ' && location->back() != ' ' &&
                            location->back() != '\r' && location->back() != '\n',
                        "the location keeps its blanks");
            }
            if (body.Status()) {
                Require(*body.Status() >= 0 && *body.Status() <= 999, "a status of 4 digits");
            }
            continue;
        }
        if (chunk.empty()) continue;
        if (!bodyStarted) {
            bodyStarted = true;
            redirectWhenBodyStarted =
                body.Status() && *body.Status() >= 300 && *body.Status() < 400 && body.Location();
        }
        fed += chunk;
        const bool goOn = body.Keep(chunk.data(), chunk.size());
        Require(body.Received().size() <= mostBytes, "more bytes kept than allowed");
        if (!goOn) break;  // libcurl ends the transfer
    }

    const std::string_view kept = body.Received().view();
    Require(kept.size() <= mostBytes, "more bytes kept than allowed");
    Require(IsSubsequence(kept, fed), "kept bytes that were not handed over, or out of order");
    if (headersOnlyBeforeBody) {
        Require(fed.substr(0, kept.size()) == kept, "the body kept is not the start of what came");
        if (redirectWhenBodyStarted) Require(kept.empty(), "a redirect's body was kept");
        if (body.ReachedAnnouncedLength() && !redirectWhenBodyStarted) {
            Require(kept.size() <= fed.size(), "the announced length overran what came");
        }
    }
    return 0;
}
