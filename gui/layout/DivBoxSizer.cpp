#include "gui/layout/DivBoxSizer.h"

#include "gui/layout/SizerChain.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/Label.h"

namespace quor::gui::wx {

DivBoxSizer::DivBoxSizer(wxWindow* parent, const String& title) : wxBoxSizer(wxVERTICAL)
{
    m_divider = new LabelDivider(parent, title);
    Add(m_divider, 0, wxEXPAND, 0);
    AddSpacer(int(DefaultBorder()));
}

DivBoxSizer& DivBoxSizer::addSection(const SizerChain& expression)
{
    const int border = int(DefaultBorder());
    SizerChain chain = expression;
    // The item may come from an earlier evaluation: the section's placement is set again.
    if (wxSizerItem* item = chain.takeItem(border, 1, wxEXPAND | wxALL, border, nullptr)) {
        item->SetProportion(1);
        item->SetFlag(wxEXPAND | wxALL);
        item->SetBorder(border);
        Add(item);
    }
    return *this;
}

} // namespace quor::gui::wx
