#include "gui/layout/BoxSizer.h"

#include <vector>

namespace quor::gui::wx {

BoxSizer::BoxSizer(int orientation, int gap) : wxBoxSizer(orientation), m_gap(gap)
{
}

BoxSizer::~BoxSizer() = default;

bool BoxSizer::followsPattern() const
{
    size_t index = 0;
    for (const wxSizerItem* item : m_children) {
        if (isGapItem(item) != (index % 2 == 1))
            return false;
        ++index;
    }
    // A gap may only stand between two items: after removing the last item the gap in front of it is left over.
    return index == 0 || index % 2 == 1;
}

void BoxSizer::rebuildGaps()
{
    std::vector<wxSizerItem*> spare;
    for (auto node = m_children.GetFirst(); node;) {
        auto next = node->GetNext();
        if (isGapItem(node->GetData())) {
            spare.push_back(node->GetData());
            m_children.Erase(node); // unlinks the item without deleting it
        }
        node = next;
    }
    m_gapItems.clear();
    const size_t count = m_children.GetCount();
    for (size_t k = 1; k < count; ++k) {
        wxSizerItem* gap = nullptr;
        if (!spare.empty()) {
            gap = spare.back();
            spare.pop_back();
        } else {
            gap = new wxSizerItem(0, 0, 0, 0, 0, nullptr);
        }
        m_children.Insert(2 * k - 1, gap);
        m_gapItems.insert(gap);
    }
    for (wxSizerItem* item : spare)
        delete item;
}

void BoxSizer::updateGaps()
{
    if (!followsPattern())
        rebuildGaps();
    const wxSize gapSize = GetOrientation() == wxVERTICAL ? wxSize(0, m_gap) : wxSize(m_gap, 0);
    for (auto node = m_children.GetFirst(); node; node = node->GetNext()) {
        wxSizerItem* item = node->GetData();
        if (isGapItem(item)) {
            item->SetMinSize(gapSize);
            continue;
        }
        bool shown = item->IsShown();
        if (shown && item->IsSizer()) {
            // A nested box first settles its own gaps; a nested sizer counts as shown when any of its items is.
            if (auto* nested = dynamic_cast<BoxSizer*>(item->GetSizer()))
                nested->updateGaps();
            shown = item->GetSizer()->AreAnyItemsShown();
        }
        if (auto next = node->GetNext())
            next->GetData()->Show(shown);
    }
}

void BoxSizer::forgetRemovedGaps()
{
    std::unordered_set<const wxSizerItem*> children;
    for (const wxSizerItem* item : m_children)
        children.insert(item);
    for (auto it = m_gapItems.begin(); it != m_gapItems.end();) {
        if (children.count(*it) == 0)
            it = m_gapItems.erase(it);
        else
            ++it;
    }
}

bool BoxSizer::Remove(wxSizer* sizer)
{
    const bool result = wxBoxSizer::Remove(sizer);
    forgetRemovedGaps();
    return result;
}

bool BoxSizer::Remove(int index)
{
    const bool result = wxBoxSizer::Remove(index);
    forgetRemovedGaps();
    return result;
}

bool BoxSizer::Detach(wxWindow* window)
{
    const bool result = wxBoxSizer::Detach(window);
    forgetRemovedGaps();
    return result;
}

bool BoxSizer::Detach(wxSizer* sizer)
{
    const bool result = wxBoxSizer::Detach(sizer);
    forgetRemovedGaps();
    return result;
}

bool BoxSizer::Detach(int index)
{
    const bool result = wxBoxSizer::Detach(index);
    forgetRemovedGaps();
    return result;
}

bool BoxSizer::Replace(size_t index, wxSizerItem* item)
{
    // The replaced item is deleted: its address must not stay marked as a gap.
    const bool result = wxBoxSizer::Replace(index, item);
    forgetRemovedGaps();
    return result;
}

void BoxSizer::Clear(bool deleteWindows)
{
    m_gapItems.clear();
    wxBoxSizer::Clear(deleteWindows);
}

wxSize BoxSizer::CalcMin()
{
    updateGaps();
    return wxBoxSizer::CalcMin();
}

void BoxSizer::RepositionChildren(const wxSize& minSize)
{
    updateGaps();
    wxBoxSizer::RepositionChildren(minSize);
}

bool BoxSizer::AreAnyItemsShown() const
{
    for (const wxSizerItem* item : m_children) {
        if (!isGapItem(item) && item->IsShown())
            return true;
    }
    return false;
}

} // namespace quor::gui::wx
