// Feeds FetchAddress any address, and any Location header to resolve against
// it: a parsed address is always http or https with a host, its request
// target starts with "/", never holds its fragment, and its parts fit
// together; a resolved location parses again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "update/FetchAddress.h"

using qinvara::fuzz::Require;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

void CheckParsed(const qinvara::FetchAddress& address) {
    const std::string& origin = address.Origin();
    Require(StartsWith(origin, address.IsHttps() ? "https://" : "http://"),
            "the origin does not start with its scheme");
    Require(origin.size() > (address.IsHttps() ? 8u : 7u), "the origin has no host");
    Require(origin.find('/', 8) == std::string::npos, "the origin holds a path");
    Require(origin.find('@') == std::string::npos, "the origin holds user information");
    Require(StartsWith(address.OriginTarget(), "/"), "the request target does not start with /");
    Require(address.OriginTarget().find('#') == std::string::npos,
            "the request target holds the fragment");
    Require(address.AbsoluteTarget() == origin + address.OriginTarget(),
            "the absolute target is not origin and target");
    Require(address.Handle() != nullptr, "a parsed address without its handle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The address as the program holds it (up to its first NUL), and after
    // a newline the location to resolve against it.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\n');
    std::string address(bytes.substr(0, split));
    address = address.substr(0, address.find('\0'));
    std::string location(split == std::string_view::npos ? "" : bytes.substr(split + 1));
    location = location.substr(0, location.find('\0'));

    const std::optional<qinvara::FetchAddress> parsed =
        qinvara::FetchAddress::Parse(address.c_str());
    if (!parsed) return 0;
    CheckParsed(*parsed);

    if (const std::optional<std::string> next = parsed->Resolve(location)) {
        Require(!next->empty(), "an empty resolved location");
        // What libcurl made of it is an address libcurl reads again, when
        // its scheme is one we follow.
        if (const std::optional<qinvara::FetchAddress> again =
                qinvara::FetchAddress::Parse(next->c_str())) {
            CheckParsed(*again);
        }
    }
    return 0;
}
