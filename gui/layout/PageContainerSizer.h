// A sizer that holds pages (windows or nested sizers) and shows only its current page over the whole sizer area;
// enabling or disabling it reaches every page, nested sizers included.
#pragma once

#include "gui/layout/IEnable.h"

#include <wx/sizer.h>

namespace quor::gui::wx {

class PageContainerSizer : public wxSizer, public IEnable {
public:
    PageContainerSizer();
    ~PageContainerSizer() override;

    // Adds a page (hidden until selected) filling the sizer, enabled as the sizer is.
    wxSizerItem* addPage(wxWindow* page);
    wxSizerItem* addPage(wxSizer* page);

    // Selects the page; null, or an element that is not a direct child, selects nothing. The containing window
    // is laid out again.
    void setCurrentItem(wxSizerItem* item);
    void setCurrentWindow(wxWindow* window);
    void setCurrentSizer(wxSizer* sizer);
    wxSizerItem* currentItem() const { return m_current; }
    bool hasCurrent() const { return m_current != nullptr; }

    // IEnable
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;

    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    bool Replace(size_t index, wxSizerItem* item) override;
    void Clear(bool deleteWindows = false) override;
    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;
    // Shows or hides only the current page.
    void ShowItems(bool show) override;
    // Whether a page is current and the sizer itself is shown.
    bool AreAnyItemsShown() const override;

protected:
    wxSizerItem* DoInsert(size_t index, wxSizerItem* item) override;

private:
    void forgetIfCurrent(const wxSizerItem* item);
    bool isChild(const wxSizerItem* item) const;

    wxSizerItem* m_current = nullptr;
    bool m_shown = true;
    bool m_enabled = true;
};

} // namespace quor::gui::wx
