// A query given from outside the search field (the command line, a later
// start, the desktop's search): its words become what the field would hold
// had they been typed into it and searched.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/Text.h"

namespace qinvara {

// SearchBox's limit, in the program's code page.
inline constexpr std::size_t kQueryBytes = 32;

// The words (UTF-8) joined as one, without spaces (RemoveAllSpaces) or
// control characters, which a one-line field does not hold, and cut after
// the last whole character within kQueryBytes. Empty when nothing is left.
Text QueryFromWords(const std::vector<std::string>& utf8Words);

// What the desktop's search offers for `query`: "在 Qinvara 中搜索「…」".
std::string SearchOfferName(const Text& query);

}  // namespace qinvara
