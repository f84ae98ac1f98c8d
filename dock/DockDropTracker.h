// What a drag over a main dock panel shows and where a release would drop: the dock sites (small icon buttons over
// the window under the mouse and along the edges of the docking area) and the hint frame over the landing place.
#pragma once

#include "core/gui/Icon.h"
#include "dock/DockComponent.h"
#include "gui/wx/FeedbackWindow.h"

#include <array>
#include <vector>

#include <wx/frame.h>
#include <wx/weakref.h>

class IDragDockSource;
class MainDockPanel;
class wxDC;

namespace quor::gui::wx {
struct DragInfo;
}

// The normal and hover icons of one dock site.
struct DockSiteIconPair {
    quor::gui::wx::Icon normal;
    quor::gui::wx::Icon hover;
};

// The process-wide table of site icons by position (Top .. Insert), made on first use from the themed icons
// "dock_top", "dock_top_hover" and so on, or from the framework's own drawings where the theme has none.
class DockSiteIcons {
public:
    static const DockSiteIconPair& of(DockPosition position);
    // The theme icon name of a position ("dock_left"), empty for a position without a site.
    static const wchar_t* name(DockPosition position);
};

// A small always-on-top frame showing one site icon; a release over it drops at its position onto its target.
class DockSite : public wxFrame {
public:
    // Created hidden on the parent window; sized to its normal icon at the display's scale.
    DockSite(wxWindow* parent, DockComponent* target, DockPosition position);

    DockComponent* target() const { return m_target.get(); }
    DockPosition position() const { return m_position; }
    bool hover() const { return m_hover; }
    // Stores the flag and repaints.
    void setHover(bool hover);
    // Draws the hover or the normal icon at (0, 0).
    void draw(wxDC& dc);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    quor::GuardedPtr<DockComponent> m_target;
    DockPosition m_position;
    bool m_hover = false;
    DockSiteIconPair m_icons;
};

// The highlight over the place where a release would land.
class DockHintFrame : public quor::gui::wx::FeedbackWindow {
public:
    static constexpr unsigned char kAlpha = 159;
    explicit DockHintFrame(wxWindow* parent);
};

// A component with no content of its own that carries a layout record through the trial split of a hint.
class DummyHudDockComponent : public DockComponent {
public:
    void collectChildren(std::vector<DockComponent*>& children) override { children.clear(); }
    void serialize(quor::Archive&) override {}
    void serializeAutoHide(quor::Archive&) override {}
    void updateSizeHints() override {}
    void layout() override {}
    void onDockPanelChanged(DockPanel*, DockPanel*) override {}
    void updateFlags() override {}
    void takeChild(const DockComponentRef&) override {}
    void replaceChild(DockComponent*, const DockComponentRef&) override {}
    bool canDrop(DockPosition, IDragDockSource*, wxRect*) override { return false; }
    bool drop(IDragDockSource&, DockPosition) override { return false; }
    void moveWindowsTo(DockedWindowList&) override {}
    void show(bool) override {}
};

// The per-drag object of a main dock panel: follows the mouse, keeps the sites and the hint up to date, and
// remembers the target and position a release would use.
class DockDropTracker {
public:
    explicit DockDropTracker(MainDockPanel* panel);
    ~DockDropTracker();
    DockDropTracker(const DockDropTracker&) = delete;
    DockDropTracker& operator=(const DockDropTracker&) = delete;

    // One step of the drag: hover site, target, position, sites and hint for the mouse position of the info.
    void update(const quor::gui::wx::DragInfo& info);

    DockComponent* target() const { return m_target.get(); }
    DockPosition position() const { return m_target.get() ? m_position : DockPosition::None; }

    // The first site whose screen rectangle holds the point.
    DockSite* siteAt(const wxPoint& screenPoint) const;
    // The innermost docked component under the point that is not the excluded one; the panel's own component when
    // the point lies in the panel but on no component; null outside this tracker's panels.
    DockComponent* componentAt(const wxPoint& screenPoint, DockComponent* exclude) const;
    // Rebuilds the sites for the component (null: outer sites only) unless they are its already.
    void showSites(DockComponent* component, IDragDockSource* source);
    // A site for the position when the component accepts it; null otherwise.
    DockSite* addSite(DockComponent* component, DockPosition position, IDragDockSource* source);
    // The component exists, is empty and accepts Inside.
    bool acceptsInside(DockComponent* component, IDragDockSource* source) const;
    // Where the dragged layout would land on the target at the position (layout coordinates of the target).
    DockLayout hintRect(IDragDockSource* source, const DockLayout& dragged, DockComponent* target,
                        DockPosition position) const;

    bool hasOuterSites() const { return m_outerSites; }
    const std::vector<wxWeakRef<DockSite>>& sites() const { return m_sites; }
    DockSite* hoverSite() const { return m_hoverSite.get(); }
    DockComponent* siteOwner() const { return m_siteOwner.get(); }
    DockHintFrame* hintFrame() const { return m_hintFrame.get(); }

private:
    void releaseSites();
    void hideHint();

    MainDockPanel* m_panel;
    bool m_outerSites;
    std::vector<wxWeakRef<DockSite>> m_sites;
    wxWeakRef<DockSite> m_hoverSite;
    quor::GuardedPtr<DockComponent> m_siteOwner;
    bool m_haveSiteOwner = false;
    wxWeakRef<DockHintFrame> m_hintFrame;
    quor::GuardedPtr<DockComponent> m_target;
    DockPosition m_position = DockPosition::None;
};
