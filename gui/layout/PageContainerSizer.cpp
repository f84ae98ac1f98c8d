#include "gui/layout/PageContainerSizer.h"

#include <wx/window.h>

namespace quor::gui::wx {

PageContainerSizer::PageContainerSizer() = default;

PageContainerSizer::~PageContainerSizer() = default;

wxSizerItem* PageContainerSizer::addPage(wxWindow* page)
{
    if (!page)
        return nullptr;
    wxSizerItem* item = Add(page, 1, wxEXPAND, 0);
    page->Enable(m_enabled);
    return item;
}

wxSizerItem* PageContainerSizer::addPage(wxSizer* page)
{
    if (!page)
        return nullptr;
    wxSizerItem* item = Add(page, 1, wxEXPAND, 0);
    if (auto* enable = dynamic_cast<IEnable*>(page))
        enable->setEnabled(m_enabled);
    return item;
}

bool PageContainerSizer::isChild(const wxSizerItem* item) const
{
    for (const wxSizerItem* child : m_children) {
        if (child == item)
            return true;
    }
    return false;
}

void PageContainerSizer::setCurrentItem(wxSizerItem* item)
{
    if (item && !isChild(item))
        item = nullptr;
    wxSizerItem* old = m_current;
    if (item)
        item->Show(m_shown);
    m_current = item;
    if (old && old != item)
        old->Show(false);
    if (wxWindow* window = GetContainingWindow())
        window->Layout();
}

void PageContainerSizer::setCurrentWindow(wxWindow* window)
{
    setCurrentItem(window ? GetItem(window, false) : nullptr);
}

void PageContainerSizer::setCurrentSizer(wxSizer* sizer)
{
    setCurrentItem(sizer ? GetItem(sizer, false) : nullptr);
}

void PageContainerSizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    for (wxSizerItem* item : m_children) {
        if (wxWindow* window = item->GetWindow()) {
            window->Enable(enabled);
        } else if (wxSizer* sizer = item->GetSizer()) {
            if (auto* enable = dynamic_cast<IEnable*>(sizer))
                enable->setEnabled(enabled);
        }
    }
}

void PageContainerSizer::forgetIfCurrent(const wxSizerItem* item)
{
    if (item && item == m_current)
        m_current = nullptr;
}

bool PageContainerSizer::Remove(wxSizer* sizer)
{
    forgetIfCurrent(GetItem(sizer, false));
    return wxSizer::Remove(sizer);
}

bool PageContainerSizer::Remove(int index)
{
    forgetIfCurrent(index >= 0 && size_t(index) < m_children.GetCount() ? GetItem(size_t(index)) : nullptr);
    return wxSizer::Remove(index);
}

bool PageContainerSizer::Detach(wxWindow* window)
{
    forgetIfCurrent(GetItem(window, false));
    return wxSizer::Detach(window);
}

bool PageContainerSizer::Detach(wxSizer* sizer)
{
    forgetIfCurrent(GetItem(sizer, false));
    return wxSizer::Detach(sizer);
}

bool PageContainerSizer::Detach(int index)
{
    forgetIfCurrent(index >= 0 && size_t(index) < m_children.GetCount() ? GetItem(size_t(index)) : nullptr);
    return wxSizer::Detach(index);
}

bool PageContainerSizer::Replace(size_t index, wxSizerItem* item)
{
    // The replaced item is deleted by the base.
    forgetIfCurrent(index < m_children.GetCount() ? GetItem(index) : nullptr);
    return wxSizer::Replace(index, item);
}

void PageContainerSizer::Clear(bool deleteWindows)
{
    m_current = nullptr;
    wxSizer::Clear(deleteWindows);
}

wxSize PageContainerSizer::CalcMin()
{
    wxSize minimum(0, 0);
    for (wxSizerItem* item : m_children)
        minimum.IncTo(item->CalcMin());
    return minimum;
}

void PageContainerSizer::RepositionChildren(const wxSize& /*minSize*/)
{
    for (wxSizerItem* item : m_children)
        item->SetDimension(m_position, m_size);
}

void PageContainerSizer::ShowItems(bool show)
{
    m_shown = show;
    if (m_current)
        m_current->Show(show);
}

bool PageContainerSizer::AreAnyItemsShown() const
{
    return m_current != nullptr && m_shown;
}

wxSizerItem* PageContainerSizer::DoInsert(size_t index, wxSizerItem* item)
{
    wxSizerItem* inserted = wxSizer::DoInsert(index, item);
    if (inserted)
        inserted->Show(false);
    return inserted;
}

} // namespace quor::gui::wx
