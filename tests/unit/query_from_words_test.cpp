// Words given from outside the field become the query the field would hold:
// joined, without spaces or control characters, cut at the field's 32 bytes
// of the code page after a whole character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/QueryFromWords.h"
#include "text/CodePage.h"

namespace qinvara {
namespace {

// Concatenates piece the given number of times; zero times gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Both words and query are written in UTF-8; the result is turned back with ToUtf8 before
// comparing.
struct Case {
    const char* name;
    std::vector<std::string> words;  // UTF-8
    std::string query;               // UTF-8
};

// Bytes count in GB18030. "a" plus 16 of 中 is 1 + 32 = 33 bytes, so the last 中 goes and 31 remain.
// 29 letters plus the four-byte smile make 33, so the smile goes whole. 28 letters plus it make
// exactly 32 and fit. "a " 32 times drops its spaces before the cut and keeps all 32 letters.
TEST(QueryFromWords, JoinsCleansAndCutsAsTheFieldWould) {
    const std::string zhong = "中";          // 2 bytes in GB18030
    const std::string smile = "\U0001F600";  // 4 bytes in GB18030
    const Case cases[] = {
        {"no words", {}, ""},
        {"one empty word", {""}, ""},
        {"only spaces", {" ", "\u3000", "  \u3000 "}, ""},
        {"two words glued", {"word1", "word2"}, "word1word2"},
        {"chinese", {"关键词"}, "关键词"},
        {"spaces inside words", {"a b", "c\u3000d"}, "abcd"},
        {"controls a one-line field never holds", {"a\tb\nc\x7f"}, "abc"},
        {"exactly 32 bytes", {Repeat("a", 32)}, Repeat("a", 32)},
        {"ascii past the limit",
         {Repeat("a", 20), Repeat("b", 20)},
         Repeat("a", 20) + Repeat("b", 12)},
        {"double-byte past the limit", {Repeat(zhong, 17)}, Repeat(zhong, 16)},
        {"a double-byte character that would end at byte 33",
         {"a" + Repeat(zhong, 16)},
         "a" + Repeat(zhong, 15)},
        {"a four-byte character that would end at byte 33",
         {Repeat("a", 29), smile},
         Repeat("a", 29)},
        {"a four-byte character that fits", {Repeat("a", 28), smile}, Repeat("a", 28) + smile},
        {"spaces take no room", {Repeat("a ", 32)}, Repeat("a", 32)},
        {"invalid UTF-8 as the field shows it", {"x\xff"}, "x\uFFFD"},
    };
    // SCOPED_TRACE names the case in any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text query = QueryFromWords(c.words);
        EXPECT_EQ(ToUtf8(query), c.query);
        // Whatever the case, the code page form never exceeds kQueryBytes.
        EXPECT_LE(query.size(), kQueryBytes);
    }
}

// The words are joined before the offer wraps them, so 关键 and 词 show as one query.
TEST(QueryFromWords, TheOfferNamesTheQuery) {
    EXPECT_EQ(SearchOfferName(QueryFromWords({"关键", "词"})), "在 Qinvara 中搜索「关键词」");
    EXPECT_EQ(SearchOfferName(QueryFromWords({"word1", "word2"})),
              "在 Qinvara 中搜索「word1word2」");
}

}  // namespace
}  // namespace qinvara
