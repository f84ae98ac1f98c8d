// A panel that shows one of its pages at a time, stretched over the whole panel: the host of wizard, preference
// and editor pages.
#pragma once

#include "gui/wx/Panel.h"

#include <vector>

class wxSizeEvent;

namespace quor::gui::wx {

class PageContainer : public Panel {
public:
    // SetSize flags of plain sizing and of forced sizing (the latter also sends a size event and lays out).
    static constexpr int kPlainSizing = wxSIZE_AUTO;
    static constexpr int kForcedSizing = wxSIZE_AUTO | wxSIZE_FORCE | wxSIZE_FORCE_EVENT;

    explicit PageContainer(wxWindow* parent);
    ~PageContainer() override;

    // Adopts the window as the last page (taking it out of the sizer that held it); the first page becomes current,
    // later ones start hidden. Adding a page twice or a null window does nothing.
    void addPage(wxWindow* page);
    // Shows the page and hides the current one; null hides the current page; a window that is not a page keeps the
    // current page and sizes it again.
    void setCurrentPage(wxWindow* page);
    // A negative index shows no page; an index past the end changes nothing.
    void setCurrentIndex(int index);
    int currentIndex() const;
    wxWindow* currentPage() const { return m_current; }
    wxWindow* firstPage() const { return m_pages.empty() ? nullptr : m_pages.front(); }
    int pageCount() const { return int(m_pages.size()); }
    bool hasPage(const wxWindow* page) const;
    wxWindow* page(int index) const;
    // Forgets every page and destroys them.
    void destroyPages();

    // A page that is destroyed or moved to another parent stops being a page.
    void RemoveChild(wxWindowBase* child) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void onSize(wxSizeEvent& event);
    void sizePage(wxWindow* page, int flags);
    void resizeWorkaround();

    std::vector<wxWindow*> m_pages;
    wxWindow* m_current = nullptr;
    wxSize m_lastClientSize{0, 0};
    bool m_ready = false;
};

} // namespace quor::gui::wx
