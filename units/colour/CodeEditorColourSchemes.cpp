#include "units/colour/CodeEditorColourSchemes.h"

namespace quor::gui::wx {

CodeColourScheme& codeColourSchemeLight()
{
    static CodeColourScheme s_scheme;
    return s_scheme;
}

CodeColourScheme& codeColourSchemeDark()
{
    static CodeColourScheme s_scheme;
    return s_scheme;
}

CodeColourScheme& codeColourSchemeCurrent()
{
    static CodeColourScheme s_scheme;
    return s_scheme;
}

void followScheme(CodeColourScheme& scheme, CodeColourScheme& colours)
{
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (&scheme[i] == &colours[i])
            continue;
        scheme[i].setSource(&colours[i]);
        scheme[i].makeDefault();
    }
}

} // namespace quor::gui::wx
