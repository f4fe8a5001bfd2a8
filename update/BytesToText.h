// Turns a fetched body into the program's text.
#pragma once

#include "text/Bytes.h"
#include "text/Text.h"

namespace qinvara {

// The bytes before the first NUL (all of them when there is none), copied as
// they are: no code-page conversion, no trimming, no byte-order mark removal.
// When there is no memory for the copy the text is empty, as for a fetch
// that brought nothing: a body is shown whole or not at all, never cut at a
// point that memory chose.
Text BytesToText(const Bytes& body) noexcept;

}  // namespace qinvara
