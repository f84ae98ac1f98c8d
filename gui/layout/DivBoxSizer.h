// A vertical section of a property or configuration page: a titled divider line, then the section bodies.
#pragma once

#include "core/text/String.h"

#include <wx/sizer.h>

namespace quor::gui::wx {

class LabelDivider;
class SizerChain;

class DivBoxSizer : public wxBoxSizer {
public:
    // Creates the divider with the title on the parent; the sizer's windows must be children of that parent.
    DivBoxSizer(wxWindow* parent, const String& title);

    // Evaluates the expression with the standard gap and appends it as a body that fills the section.
    DivBoxSizer& addSection(const SizerChain& expression);

    LabelDivider* divider() const { return m_divider; }

private:
    LabelDivider* m_divider = nullptr;
};

} // namespace quor::gui::wx
