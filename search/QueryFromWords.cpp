#include "search/QueryFromWords.h"

#include "forms/EditLimit.h"
#include "search/RemoveAllSpaces.h"
#include "text/CodePage.h"

namespace qinvara {

Text QueryFromWords(const std::vector<std::string>& utf8Words) {
    std::string joined;
    for (const std::string& word : utf8Words) {
        for (char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7F) joined.push_back(c);
        }
    }
    // Spaces go before the cut, so that they take no room from the words.
    const std::string spaceless = ToUtf8(RemoveAllSpaces(FromUtf8(joined)));
    return FromUtf8(forms::FittingInsertion("", spaceless, kQueryBytes));
}

std::string SearchOfferName(const Text& query) {
    return "在 Qinvara 中搜索「" + ToUtf8(query) + "」";
}

}  // namespace qinvara
