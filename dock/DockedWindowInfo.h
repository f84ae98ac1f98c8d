// The record of one view in a docked window (its window, title, icon, identifier, attributes and sizes), the tab
// list of a docked window with its active entry, and the process-wide most-recently-used order of views.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "dock/DockButton.h"
#include "dock/DockedWindowTarget.h"

#include <climits>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxEvent;
class wxWindow;
struct DockLayout;

namespace quor {
class Archive;
}

// Attribute bits of a window info; the names are the texts of the "attributes" record.
enum DockedWindowAttributes : unsigned {
    DockedWindowAttributesNone = 0,
    // Closing the view from its caption hides its info instead of removing it.
    DockedWindowNonDestructiveClose = 1,
};

class DockedWindowInfo : public quor::RCObject {
public:
    // An empty info, as a layout read fills it.
    DockedWindowInfo();
    // An info for a view window; a window given is wrapped in a new target.
    DockedWindowInfo(wxWindow* window, const quor::String& title, const quor::gui::wx::Icon& icon, unsigned attributes,
                     const wxSize& bestSize);
    DockedWindowInfo(const DockedWindowInfo&) = delete;
    DockedWindowInfo& operator=(const DockedWindowInfo&) = delete;
    // Leaves the most-recently-used list.
    ~DockedWindowInfo() override;

    void serialize(quor::Archive& archive);

    bool isNonDestructiveClose() const { return (attributes & DockedWindowNonDestructiveClose) != 0; }
    // Makes the info the most recently used one.
    void moveToFront();
    // The info's place in the most-recently-used list, 0 for the most recent.
    int mruIndex();
    // Renumbers the most-recently-used list when it changed since the last renumbering.
    static void renumberAll();

    // A default layout with the best size as size, best and auto-hide extent, and the window's minimum size as
    // maximum (the drag geometry of a torn-off tab; the receiving docked window recomputes its limits).
    void initialLayout(DockLayout& layout) const;

    // Forwarding to the target; without a target they do nothing or answer the empty value.
    void focus();
    wxWindow* targetWindow() const;
    bool show(bool visible);
    wxSize minSize() const;
    wxSize maxSize() const;
    wxPoint position() const;
    void deliverEvent(wxEvent& event);
    // Whether the target's rectangle differs afterwards from before.
    bool setRect(const wxRect& rect);

    // The view this info was created for; null once that window is destroyed.
    wxWindow* window() const { return m_window.get(); }
    void setWindow(wxWindow* window) { m_window = window; }

    quor::RCPtr<DockedWindowTarget> target;
    quor::String title;
    std::string id;
    quor::gui::wx::Icon icon;
    unsigned attributes = DockedWindowAttributesNone;
    bool hidden = false;
    wxSize bestSize{-1, -1};
    // The caption buttons the view adds; the caption shows them while the view is active.
    DockButtonList buttons;

private:
    friend class DockedWindowMru;

    wxWeakRef<wxWindow> m_window;
    DockedWindowInfo* m_previous = nullptr;
    DockedWindowInfo* m_next = nullptr;
    int m_order = INT_MAX;
};

using DockedWindowInfoRef = quor::RCPtr<DockedWindowInfo>;

// The window infos of one docked window in tab order, one of them active.
class DockedWindowList {
public:
    DockedWindowList() = default;
    DockedWindowList(const DockedWindowList&) = delete;
    DockedWindowList& operator=(const DockedWindowList&) = delete;

    const std::vector<DockedWindowInfoRef>& infos() const { return m_infos; }
    size_t size() const { return m_infos.size(); }
    bool empty() const { return m_infos.empty(); }
    const DockedWindowInfoRef& active() const { return m_active; }
    bool contains(const DockedWindowInfo* info) const;

    // Appends and makes active.
    void append(const DockedWindowInfoRef& info);
    // Clears the info's hidden flag and makes it active, announcing a change of the active info.
    void setActive(const DockedWindowInfoRef& info);
    // Activates the first info whose target shows the window; whether one was found.
    bool activateWindow(wxWindow* window);
    bool activateInfo(const DockedWindowInfoRef& info);
    // The info that takes over from the given one: the first visible info after it, else the last visible info
    // before it, else none. An info not in the list gives the last visible info.
    DockedWindowInfoRef neighbourOf(const DockedWindowInfo* info) const;
    // Marks the info hidden (it stays in the list) and activates its neighbour.
    void hide(const DockedWindowInfoRef& info);
    // Erases every occurrence; a removed active info hands over to its neighbour.
    void remove(const DockedWindowInfoRef& info);
    // Moves every info to the front of the other list, unhidden; the other list keeps its active info, or takes
    // this one's. This list is left empty.
    void moveAllTo(DockedWindowList& other);
    void clear();

    int visibleCount() const;
    bool allHidden() const { return visibleCount() == 0; }
    // Per coordinate the largest minimum over the infos whose minimum has both coordinates non-zero; (-1, -1)
    // when none.
    wxSize minSize() const;
    // Per coordinate the smallest non-negative maximum over the infos whose maximum has both coordinates
    // non-zero; (-1, -1) when none.
    wxSize maxSize() const;
    // Per coordinate the largest non-negative best size over the infos with a target; (-1, -1) when none.
    wxSize bestSize() const;
    void sizeHints(DockLayout& layout) const;

    // "windows" with one "info" per info (the active one marked "active" = 1), a single "info" for one info,
    // nothing for none. Reading drops infos that get no target (an unknown view class).
    void serialize(quor::Archive& archive);

    // Old active info, new active info.
    quor::Signal<DockedWindowInfo*, DockedWindowInfo*> activeChanged;

private:
    std::vector<DockedWindowInfoRef> m_infos;
    DockedWindowInfoRef m_active;
};
