// The language the program's own widgets shape their text in. The program's
// texts are Chinese, written for Simplified Chinese glyphs; the user's
// locale must not turn them into the Japanese forms of a shared CJK font.
#pragma once

#include <pango/pango.h>

namespace qinvara::forms {

// Simplified Chinese, the language the program's texts are written in.
PangoLanguage* ChineseLanguage();

// Whether a UTF-8 text holds Chinese: Han characters or the full-width
// punctuation that goes with them.
bool HoldsChinese(const char* utf8);

// From now on every widget the process realizes shapes its text as
// Simplified Chinese ("zh-cn"), whatever the locale; drawing areas, which
// lay out text of their own, are left to tag what they draw. Web pages keep
// the language they declare.
void ShapeTextAsSimplifiedChinese();

}  // namespace qinvara::forms
