#include "gui/layout/PageContainer.h"

#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/wx/HandlerBoundary.h"

#include <algorithm>

#include <wx/sizer.h>

namespace quor::gui::wx {

PageContainer::PageContainer(wxWindow* parent) : Panel(parent, 0L)
{
    Bind(wxEVT_SIZE, &PageContainer::onSize, this);
}

PageContainer::~PageContainer()
{
    // The children die after this part of the object: nothing may call back into the page list.
    m_pages.clear();
    m_current = nullptr;
}

void PageContainer::addPage(wxWindow* page)
{
    if (!page || hasPage(page))
        return;
    if (page->GetParent() != this) {
        if (wxSizer* sizer = page->GetContainingSizer())
            sizer->Detach(page);
        page->Reparent(this);
    }
    m_pages.push_back(page);
    if (m_current) {
        page->Hide();
    } else {
        m_current = page;
        page->Show();
        if (m_ready)
            sizePage(page, kPlainSizing);
    }
    InvalidateBestSize();
}

void PageContainer::setCurrentPage(wxWindow* page)
{
    if (page == m_current)
        return;
    if (!page) {
        if (m_current)
            m_current->Hide();
        m_current = nullptr;
    } else if (hasPage(page)) {
        if (m_current)
            m_current->Hide();
        m_current = page;
    }
    if (m_current) {
        m_current->Show();
        sizePage(m_current, kForcedSizing);
    }
}

void PageContainer::setCurrentIndex(int index)
{
    if (index < 0)
        setCurrentPage(nullptr);
    else if (index < pageCount())
        setCurrentPage(m_pages[size_t(index)]);
}

int PageContainer::currentIndex() const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), m_current);
    return m_current && it != m_pages.end() ? int(it - m_pages.begin()) : -1;
}

bool PageContainer::hasPage(const wxWindow* page) const
{
    return page && std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

wxWindow* PageContainer::page(int index) const
{
    return index >= 0 && index < pageCount() ? m_pages[size_t(index)] : nullptr;
}

void PageContainer::destroyPages()
{
    m_current = nullptr;
    std::vector<wxWindow*> pages;
    pages.swap(m_pages);
    for (wxWindow* page : pages)
        page->Destroy();
    InvalidateBestSize();
}

void PageContainer::RemoveChild(wxWindowBase* child)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), child);
    if (it != m_pages.end()) {
        m_pages.erase(it);
        if (m_current == child)
            m_current = nullptr;
        InvalidateBestSize();
    }
    Panel::RemoveChild(child);
}

wxSize PageContainer::DoGetBestSize() const
{
    if (m_pages.empty())
        return wxSize(16, 16);
    wxSize best(0, 0);
    for (const wxWindow* page : m_pages)
        best.IncTo(page->GetBestSize());
    return best;
}

void PageContainer::sizePage(wxWindow* page, int flags)
{
    const wxSize size = GetClientSize();
    page->SetSize(0, 0, size.x, size.y, flags & ~wxSIZE_FORCE_EVENT);
    if (flags & wxSIZE_FORCE_EVENT) {
        wxSizeEvent event(size, page->GetId());
        event.SetEventObject(this);
        page->GetEventHandler()->ProcessEvent(event);
        page->Layout();
    }
}

void PageContainer::onSize(wxSizeEvent& event)
{
    event.Skip();
    callAtBoundary([this] {
        m_ready = true;
        const std::vector<wxWindow*> pages = m_pages;
        for (wxWindow* page : pages) {
            if (hasPage(page) && page->IsShown())
                sizePage(page, kPlainSizing);
        }
        resizeWorkaround();
    });
}

void PageContainer::resizeWorkaround()
{
    // Some pages learn their final size only after the current event: size them once more, forced, when the
    // client size has changed since the last time.
    GuardedPtr<PageContainer> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        callAtBoundary([&self] {
            PageContainer* container = self.get();
            if (!container)
                return;
            const wxSize size = container->GetClientSize();
            if (size == container->m_lastClientSize)
                return;
            container->m_lastClientSize = size;
            // A page's size handler may add or remove pages: walk a copy and skip pages that have gone.
            const std::vector<wxWindow*> pages = container->m_pages;
            for (wxWindow* page : pages) {
                if (self && container->hasPage(page) && page->IsShown())
                    container->sizePage(page, kForcedSizing);
            }
        });
    }));
}

} // namespace quor::gui::wx
