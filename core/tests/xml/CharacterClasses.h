// A text for the XML tests that holds a character of every class the writer treats apart.
#pragma once

#include "core/text/String.h"

namespace quor::test {

// Markup characters, runs of spaces at the start, inside and at the end, TAB, LF, CR, "]]>", Latin-1, the rest of
// the BMP, a character beyond it, the C1 control U+0085, U+007F and U+FFFD. With controls, also C0 control
// characters, which XML 1.0 does not allow at all: a document holding them is for this system's reader only.
inline String everyCharacterClass(bool withControls)
{
    String text = L"  lead, in  the   middle & < > \" ' ]]> \t tab \n lf \r cr \r\n crlf "
                  L"\u00e9\u00ff\u00a0 \u20ac\u4e2d \U0001F600 \u0085 \u007f \uFFFD trail  ";
    if (withControls)
        text += L"\u0001 \u001f";
    return text;
}

} // namespace quor::test
