// The language the program's own widgets shape their text in. The program's
// texts are Chinese, written for Simplified Chinese glyphs; the user's
// locale must not turn them into the Japanese forms of a shared CJK font.
#pragma once

namespace qinvara::forms {

// From now on every widget the process realizes shapes its text as
// Simplified Chinese ("zh-cn"), whatever the locale. Web pages keep the
// language they declare.
void ShapeTextAsSimplifiedChinese();

}  // namespace qinvara::forms
