#include "dock/DockedWindowTarget.h"

#include "core/archive/Archive.h"
#include "dock/AppPanel.h"
#include "dock/DockClassRegistry.h"

#include <typeinfo>

#include <wx/event.h>

using quor::Archive;
using quor::String;

void DockedWindowTarget::serializeTarget(Archive& archive, quor::RCPtr<DockedWindowTarget>& target)
{
    auto& registry = DockClassRegistry<DockedWindowTarget>::instance();
    quor::ArchiveElementScope element(archive);
    if (!element.begin(L"target"))
        return;
    if (archive.isSaving()) {
        if (!target)
            return;
        String name = registry.className(*target);
        if (name.empty()) {
            throw quor::ArchiveException(
                quor::translate(L"Unrecognized type when writing, '%1'").arg(typeid(*target).name()).str());
        }
        archive.attribute(L"class", name);
        target->serialize(archive);
        return;
    }
    String name;
    archive.attribute(L"class", name);
    quor::RCPtr<DockedWindowTarget> created(registry.create(name));
    if (created)
        created->serialize(archive);
    target = created;
}

bool DockedWindowTargetWindow::isSameAs(const DockedWindowTarget& other) const
{
    const auto* same = dynamic_cast<const DockedWindowTargetWindow*>(&other);
    return same && same->m_window.get() == m_window.get();
}

void DockedWindowTargetWindow::focus()
{
    if (wxWindow* window = m_window.get())
        window->SetFocus();
}

void DockedWindowTargetWindow::deliverEvent(wxEvent& event)
{
    if (wxWindow* window = m_window.get())
        window->GetEventHandler()->ProcessEvent(event);
}

void DockedWindowTargetWindow::show(bool visible)
{
    if (wxWindow* window = m_window.get())
        window->Show(visible);
}

wxSize DockedWindowTargetWindow::minSize() const
{
    wxWindow* window = m_window.get();
    return window ? window->GetMinSize() : wxSize(0, 0);
}

wxSize DockedWindowTargetWindow::maxSize() const
{
    wxWindow* window = m_window.get();
    return window ? window->GetMaxSize() : wxSize(0, 0);
}

wxPoint DockedWindowTargetWindow::position() const
{
    wxWindow* window = m_window.get();
    return window ? window->GetPosition() : wxPoint();
}

wxRect DockedWindowTargetWindow::rect() const
{
    wxWindow* window = m_window.get();
    return window ? window->GetRect() : wxRect();
}

void DockedWindowTargetWindow::setRect(const wxRect& rect)
{
    if (wxWindow* window = m_window.get())
        window->SetSize(rect, wxSIZE_AUTO);
}

void DockedWindowTargetWindow::serialize(Archive& archive)
{
    wxWindow* window = archive.isSaving() ? m_window.get() : nullptr;
    AppPanel::readWindow(archive, window);
    if (archive.isLoading())
        m_window = window;
}
