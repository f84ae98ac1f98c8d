#include "dock/DockDocument.h"

#include "core/archive/Archive.h"
#include "dock/AppPanel.h"
#include "dock/DockPanel.h"
#include "dock/DockedWindowInfo.h"
#include "gui/wx/Panel.h"

#include <algorithm>

#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// A window leaves the sizer that holds it before it moves to another parent: the old parent's sizer would keep a
// dangling item.
void reparentOutOfSizer(wxWindow& window, wxWindow* parent)
{
    if (window.GetParent() == parent)
        return;
    if (wxSizer* holder = window.GetContainingSizer())
        holder->Detach(&window);
    window.Reparent(parent);
}

} // namespace

DockDocument::DockDocument(wxWindow* window)
{
    setWindow(window);
}

DockDocument::~DockDocument()
{
    if (quor::gui::wx::Panel* host = m_host.get())
        host->Destroy();
}

void DockDocument::setWindow(wxWindow* window)
{
    m_window = window;
    m_layout.priority = 1;
    if (window) {
        auto* host = new quor::gui::wx::Panel(window->GetParent(), wxBORDER_NONE | wxTAB_TRAVERSAL);
        if (quor::gui::wx::Panel* previous = m_host.get())
            previous->Destroy();
        m_host = host;
        reparentOutOfSizer(*window, host);
        host->setBackgroundSmartColour(quor::gui::wx::SmartColour(wxSYS_COLOUR_BTNSHADOW));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(window, 1, wxEXPAND | wxALL, m_framed ? 1 : 0);
        host->SetSizer(sizer, true);
        m_sizer = sizer;
        window->Show();
    }
    if (dockPanel())
        makeActive();
}

void DockDocument::serialize(quor::Archive& archive)
{
    serializeLayout(archive);
    wxWindow* window = m_window.get();
    // A window read is created under the host, or under the dock panel's content window until there is a host.
    wxWindow* parent = m_host ? static_cast<wxWindow*>(m_host.get()) : contentWindow();
    if (archive.isLoading() && parent) {
        const quor::ArchiveContextScope context(archive, parent);
        AppPanel::readWindow(archive, window);
    } else {
        AppPanel::readWindow(archive, window);
    }
    // A window that is hosted here already (the document area reads back as itself) stays where it is.
    if (archive.isLoading() && window && (window != m_window.get() || !m_host || window->GetParent() != m_host.get()))
        setWindow(window);
}

void DockDocument::updateSizeHints()
{
    if (!m_window)
        return;
    const int frame = m_framed ? 2 : 0;
    const wxSize minimum = m_window->GetMinSize();
    const wxSize maximum = m_window->GetMaxSize();
    m_layout.horz.min = std::max(minimum.x, 0) + frame;
    m_layout.vert.min = std::max(minimum.y, 0) + frame;
    m_layout.horz.max = maximum.x < 0 ? kMaxDockExtent : maximum.x;
    m_layout.vert.max = maximum.y < 0 ? kMaxDockExtent : maximum.y;
}

void DockDocument::layout()
{
    quor::gui::wx::Panel* host = m_host.get();
    if (!host)
        return;
    const wxRect r = rect();
    host->SetSize(r.x, r.y, r.width, r.height, wxSIZE_AUTO);
    host->Layout();
}

void DockDocument::onDockPanelChanged(DockPanel*, DockPanel* current)
{
    quor::gui::wx::Panel* host = m_host.get();
    if (current && host) {
        if (wxWindow* content = current->contentWindow())
            reparentOutOfSizer(*host, content);
    }
    if (dockPanel())
        makeActive();
}

bool DockDocument::canDrop(DockPosition position, IDragDockSource*, wxRect*)
{
    return position != DockPosition::None && position != DockPosition::Inside && position != DockPosition::Insert;
}

bool DockDocument::drop(IDragDockSource& source, DockPosition position)
{
    MainDockPanel* main = mainDockPanel();
    return main && canDrop(position, &source, nullptr) && main->dockAt(source, this, position);
}

void DockDocument::show(bool visible)
{
    if (quor::gui::wx::Panel* host = m_host.get())
        host->Show(visible);
}

void DockDocument::focus()
{
    if (m_window)
        m_window->SetFocus();
}

DockComponent* DockDocument::findByInfo(const DockedWindowInfoRef& info)
{
    return info && m_window && info->targetWindow() == m_window.get() ? this : nullptr;
}

DockComponent* DockDocument::findByWindow(wxWindow* window)
{
    return window && window == m_window.get() ? this : nullptr;
}

void DockDocument::setFramed(bool framed)
{
    m_framed = framed;
    if (!m_window || !m_sizer)
        return;
    if (wxSizerItem* item = m_sizer->GetItem(m_window.get())) {
        item->SetBorder(framed ? 1 : 0);
        if (quor::gui::wx::Panel* host = m_host.get())
            host->Layout();
    }
    updateSizeHints();
    layout();
}
