/*
 * Checks that BytesToText turns fetched Bytes into a Text that holds the bytes before the first
 * NUL, unchanged: a byte order mark, line ends, blanks and non-ASCII bytes all stay. The Text must
 * have a terminator at size(). When there is no memory for the copy, the result is the empty Text
 * and nothing is thrown. That case runs in a death-test child process that caps its own address
 * space just above what it already uses.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/unit/address_sanitizer.h"
#include "update/BytesToText.h"

namespace qinvara {
namespace {

// A failed Append is reported as a test failure, but the test still runs with whatever bytes were
// added.
Bytes BytesOf(const std::string& content) {
    Bytes bytes;
    EXPECT_TRUE(bytes.Append(content.data(), content.size()));
    return bytes;
}

struct TextCase {
    const char* name;
    std::string body;
    std::string text;
};
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

class BytesToTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(BytesToTextTest, KeepsTheBytesBeforeTheFirstNul) {
    const Text text = BytesToText(BytesOf(GetParam().body));
    EXPECT_EQ(std::string(text.view()), GetParam().text);
    // The text ends where its bytes end.
    EXPECT_EQ(text.c_str()[text.size()], '\0');
}

// Rows built with an explicit length keep their embedded NULs, which a plain literal would cut
// off: std::string("1\0junk", 6) holds six bytes.
INSTANTIATE_TEST_SUITE_P(
    BytesToText, BytesToTextTest,
    ::testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"LeadingNul",
                 std::string("\0"
                             "1",
                             2),
                 ""},
        TextCase{"OneThenNulThenMore", std::string("1\0junk", 6), "1"},
        TextCase{"OneAlone", "1", "1"},
        TextCase{"ByteOrderMarkKept",
                 "\xef\xbb\xbf"
                 "1",
                 "\xef\xbb\xbf"
                 "1"},
        TextCase{"LineEndsKept", "1\r\n", "1\r\n"}, TextCase{"BlanksKept", " 1 ", " 1 "},
        TextCase{"GbkBytesUnconverted", "\xb8\xfc\xd0\xc2\xa3\xb1", "\xb8\xfc\xd0\xc2\xa3\xb1"},
        TextCase{"Utf8BytesUnconverted", "\xe6\x9b\xb4\xe6\x96\xb0", "\xe6\x9b\xb4\xe6\x96\xb0"},
        TextCase{"TrailingNulDropped", std::string("notes\0", 6), "notes"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(BytesToText, NothingFetchedIsTheEmptyText) { EXPECT_TRUE(BytesToText(Bytes()) == Text("")); }

// The process's address space now, in bytes.
rlim_t AddressSpaceInUse() {
    // VmSize is given in kB. strtoull skips the blanks after the colon and stops at " kB", and the
    // shift by 10 gives bytes: 2048 becomes 2097152.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t{std::strtoull(line.c_str() + 7, nullptr, 10)} << 10;
    }
    // Returns 0 when no VmSize line is found.
    return 0;
}

// A body that fits in memory while its copy as text does not: the text is
// empty, as for a fetch that brought nothing, and nothing throws.
TEST(BytesToTextDeathTest, NoMemoryForTheCopyGivesTheEmptyText) {
    // Skipped under AddressSanitizer: its shadow memory cannot work under the limit.
    if (kAddressSanitizer)
        GTEST_SKIP() << "an address-space limit breaks the sanitizer's shadow memory";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto convertWithoutRoom = [] {
        // A 256 MiB body, reserved up front and filled in 1 MiB chunks. Exit codes 3, 4 and 5 tell
        // setup failures apart from a wrong result; only 0 passes.
        constexpr std::size_t kBody = std::size_t{256} << 20;
        Bytes body;
        if (!body.Reserve(kBody)) std::_Exit(3);
        std::string chunk(1 << 20, 'x');
        while (body.size() < kBody) body.Append(chunk.data(), chunk.size());
        // Room for small allocations, not for another copy of the body.
        const rlim_t limit = AddressSpaceInUse() + (rlim_t{64} << 20);
        const rlimit space{limit, limit};
        if (setrlimit(RLIMIT_AS, &space) != 0) std::_Exit(4);
        const Text text = BytesToText(body);
        // _Exit ends the child at once, without destructors, and carries the outcome as the exit
        // status.
        std::_Exit(text.empty() ? 0 : 5);
    };
    EXPECT_EXIT(convertWithoutRoom(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qinvara
