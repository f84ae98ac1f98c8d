// A node of a docking layout tree: panels at the root, splitters inside, docked windows and documents at the
// leaves. Nodes are shared by reference count and observed through guarded pointers.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/text/String.h"
#include "dock/DockLayout.h"

#include <vector>

#include <wx/gdicmn.h>

class wxWindow;

namespace quor {
class Archive;
}

class DockComponent;
class DockPanel;
class DockedWindow;
class DockedWindowInfo;
class DockedWindowList;
class DockedWindowTarget;
class IDragDockSource;
class MainDockPanel;

// A holder of a child: keeps one reference while the child lives and reads as null once it is gone.
using DockComponentRef = quor::RefCountedGuardedPtr<DockComponent>;
using DockedWindowInfoRef = quor::RCPtr<DockedWindowInfo>;

class DockComponent : public quor::RefCountedGuardedObject {
public:
    DockComponent() = default;
    DockComponent(const DockComponent&) = delete;
    DockComponent& operator=(const DockComponent&) = delete;
    ~DockComponent() override = 0;

    // Clears the list, then fills it with the direct children.
    virtual void collectChildren(std::vector<DockComponent*>& children) = 0;
    virtual void serialize(quor::Archive& archive) = 0;
    // After a read, hands auto-hidden leaves to the main panel; interior nodes forward to their children.
    virtual void serializeAutoHide(quor::Archive& archive) = 0;
    // Recomputes min, max and best of both axes from the content.
    virtual void updateSizeHints() = 0;
    // Places the node's windows at its rectangle.
    virtual void layout() = 0;
    // Stores the rectangle truncated to whole pixels; with flags 3 in a main panel also recomputes the fractions.
    virtual void setRect(double x, double y, double width, double height, int flags);
    virtual DockedWindow* asDockedWindow();
    virtual void onDockPanelChanged(DockPanel* previous, DockPanel* current) = 0;
    // Re-applies the owner panel's permissions.
    virtual void updateFlags() = 0;
    virtual void takeChild(const DockComponentRef& child) = 0;
    // Puts the new child (may be empty) in the old child's place.
    virtual void replaceChild(DockComponent* previous, const DockComponentRef& replacement) = 0;
    // Whether a drop at the position is possible; hintRect (may be null) receives the hint where the node has one.
    virtual bool canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect) = 0;
    virtual bool drop(IDragDockSource& source, DockPosition position) = 0;
    virtual void onStateChanged(int state, int previous);
    // Removes emptied sub-trees.
    virtual void prune();
    // Moves every window info of the sub-tree into the list.
    virtual void moveWindowsTo(DockedWindowList& list) = 0;
    // The innermost node at the point that is not the excluded one; this base: itself when its rectangle holds it.
    virtual DockComponent* hitTest(int x, int y, DockComponent* exclude);
    virtual quor::String title() const;
    virtual quor::gui::wx::Icon icon() const;
    virtual void show(bool visible) = 0;
    virtual void focus();
    virtual bool activateWindow(wxWindow* window);
    virtual bool activateInfo(const DockedWindowInfoRef& info);
    virtual bool isEmpty() const;
    virtual void setWindowTitle(const DockedWindowInfoRef& info, const quor::String& title);
    virtual DockedWindowInfoRef findInfoByWindow(wxWindow* window);
    virtual DockComponent* findByInfo(const DockedWindowInfoRef& info);
    virtual DockComponent* findByWindow(wxWindow* window);
    virtual DockComponent* findByTarget(DockedWindowTarget* target);
    // Stores the parent; nothing when it is the same live object.
    virtual void setParent(DockComponent* parent);
    virtual DockSplitOrientation orientation() const;
    virtual int indexOf(const DockComponent* child) const;
    virtual void setShowTitleBar(bool show);
    virtual void setShowBorder(bool show);
    virtual bool showTitleBar() const;
    virtual bool showBorder() const;
    virtual void raise();
    // The node's own window (a docked window's frame), or null.
    virtual wxWindow* window() const;
    virtual void setSelected(bool selected);
    virtual bool isSelected() const;
    virtual DockedWindowInfoRef findInfoByTitle(const quor::String& title);
    virtual DockedWindowInfoRef lookupInfo();
    virtual void setFramed(bool framed);

    // Replaces the owner panel (when it differs) and then, in every case, calls onDockPanelChanged.
    void setDockPanel(DockPanel* panel);
    DockPanel* dockPanel() const;
    MainDockPanel* mainDockPanel() const;
    wxWindow* contentWindow() const;
    DockComponent* parent() const { return m_parent.get(); }
    DockComponent* activeComponent() const;
    void makeActive();

    // Leaves the tree: clears the parent link and has the live parent put an empty child in this node's place.
    void detach();
    // Has this node's parent replace the child with nothing (the child is held meanwhile).
    void removeChild(DockComponentRef child);

    int state() const { return m_state; }
    int unhiddenState() const { return m_unhiddenState; }
    int lastState() const { return m_lastState; }
    void setState(int state);
    // setState(Hidden), then show(false).
    void hide();
    // show(visible); a visible Hidden node returns to the state it had before it was hidden.
    void showRestoring(bool visible);

    DockLayout& dockLayout() { return m_layout; }
    const DockLayout& dockLayout() const { return m_layout; }
    bool isFramed() const { return m_framed; }
    wxRect rect() const;
    void storeAutoHideSize();
    // The size within [max(min, 2), max] per axis; a maximum of 2 or less means no maximum.
    wxSize clampSize(const wxSize& size) const;
    bool containsPoint(int x, int y) const;
    // The children, then each child's descendants, depth first.
    void collectDescendants(std::vector<DockComponent*>& descendants);
    // The side of the main layout the node lies on relative to the active component, or None.
    DockPosition autoHideSide() const;

    // The layout record ("size" with "horz" and "vert", "state", "unhidden").
    void serializeLayout(quor::Archive& archive);
    // A child as the element "component" with its class name. Reading replaces child with the new component
    // (created under panel and parent), empties it for an unknown class, and leaves it when the element is absent.
    // A child whose record throws is reported to the archive as "Failed to read component: %1", released, and
    // false is answered; the caller goes on with the rest of its record. found (may be null) tells whether an
    // element was there to read.
    static bool serializeChild(quor::Archive& archive, DockComponentRef& child, DockPanel* panel, DockComponent* parent,
                               bool* found = nullptr);

protected:
    quor::GuardedPtr<DockComponent> m_parent;
    quor::GuardedPtr<DockPanel> m_dockPanel;
    DockLayout m_layout;
    int m_state = DockedWindowState::Docked;
    int m_unhiddenState = DockedWindowState::Docked;
    int m_lastState = DockedWindowState::Docked;
    bool m_selected = false;
    bool m_framed = false;
};
