// A box sizer that keeps a fixed gap between consecutive items through gap spacers of its own; a gap is hidden
// together with the item in front of it.
#pragma once

#include <unordered_set>

#include <wx/sizer.h>

namespace quor::gui::wx {

class BoxSizer : public wxBoxSizer {
public:
    BoxSizer(int orientation, int gap);
    ~BoxSizer() override;

    int gap() const { return m_gap; }
    // Whether the item is one of the gap spacers this sizer inserted.
    bool isGapItem(const wxSizerItem* item) const { return m_gapItems.count(item) != 0; }
    // Brings the children back to content, gap, content, ... with one gap between neighbours, sizes the gaps and
    // shows each gap exactly when the item in front of it is shown. Runs before every size calculation.
    void updateGaps();

    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    bool Replace(size_t index, wxSizerItem* item) override;
    void Clear(bool deleteWindows = false) override;
    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;
    // Shown when any item other than a gap is shown.
    bool AreAnyItemsShown() const override;

private:
    bool followsPattern() const;
    void rebuildGaps();
    void forgetRemovedGaps();

    int m_gap;
    std::unordered_set<const wxSizerItem*> m_gapItems;
};

} // namespace quor::gui::wx
