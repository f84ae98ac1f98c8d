// The interior node of a docking layout: a splitter divides its rectangle between two children, side by side or
// stacked, with a sash between them that the user drags to move the division.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "dock/DockComponent.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/FeedbackWindow.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/Panel.h"

#include <wx/weakref.h>

class DockSash;

class DockSplitter : public DockComponent, public IDockSashHandler {
public:
    // Thickness of the sash across the bar.
    static constexpr int kSashThickness = 4;

    // Empty: horizontal, proportion 0.5, sizes 1 and 1.
    DockSplitter();
    ~DockSplitter() override;

    // DockComponent
    void collectChildren(std::vector<DockComponent*>& children) override;
    void serialize(quor::Archive& archive) override;
    void serializeAutoHide(quor::Archive& archive) override;
    void updateSizeHints() override;
    void layout() override;
    void setRect(double x, double y, double width, double height, int mode) override;
    void onDockPanelChanged(DockPanel* previous, DockPanel* current) override;
    void updateFlags() override;
    void takeChild(const DockComponentRef& child) override;
    void replaceChild(DockComponent* previous, const DockComponentRef& replacement) override;
    bool canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect) override;
    bool drop(IDragDockSource& source, DockPosition position) override;
    void onStateChanged(int state, int previous) override;
    void prune() override;
    void moveWindowsTo(DockedWindowList& list) override;
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    quor::String title() const override;
    void show(bool visible) override;
    bool activateWindow(wxWindow* window) override;
    bool activateInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByWindow(wxWindow* window) override;
    DockComponent* findByTarget(DockedWindowTarget* target) override;
    DockSplitOrientation orientation() const override { return m_orientation; }
    int indexOf(const DockComponent* child) const override;

    // Stores both children (either may be empty) and the orientation, creates or replaces the sash, and sets the
    // initial sizes (the lower-priority child gets its best size when the splitter has just become full).
    void setChildren(const DockComponentRef& first, const DockComponentRef& second, DockSplitOrientation orientation);
    // Places the component beside the present child on the side (Top, Left, Right, Bottom): false for a full
    // splitter or another position.
    bool insert(const DockComponentRef& component, DockPosition position);
    // The extents of both children along the split axis; the proportion follows, then the layout.
    void setSizes(int size1, int size2);
    // Divides the extent available to both children by the proportion.
    void sizesFromProportion();
    // Places the children and the sash inside the rectangle (mode as in setRect).
    void layoutChildren(int mode);
    // Keeps both extents within the children's minimums and the available extent.
    void clampSizes(int& size1, int& size2) const;
    // 0 without a sash, else the sash's thickness.
    int sashThickness() const;
    // The sash is enabled exactly when the panel allows resizing.
    void updateSashEnabled();

    // IDockSashHandler (screen coordinates)
    wxPoint constrainSashPosition(const wxPoint& screenPoint) override;
    void sashMoved(const wxPoint& screenPoint) override;

    DockComponent* first() const { return m_first.get(); }
    DockComponent* second() const { return m_second.get(); }
    DockSash* sash() const { return m_sash.get(); }
    double proportion() const { return m_proportion; }
    int size1() const { return m_size1; }
    int size2() const { return m_size2; }

    // The archive text of an orientation, and the orientation of a text (None for an unknown one).
    static const wchar_t* orientationName(DockSplitOrientation orientation);
    static DockSplitOrientation orientationFromName(const quor::String& name);

private:
    bool isVertical() const { return m_orientation == DockSplitOrientation::Vertical; }
    // The layout axis along which the children are arranged.
    const DockLayoutAxis& splitAxis() const { return isVertical() ? m_layout.vert : m_layout.horz; }
    static const DockLayoutAxis& splitAxisOf(const DockLayout& layout, bool vertical)
    {
        return vertical ? layout.vert : layout.horz;
    }
    void destroySash();
    void placeSash(const wxRect& rect);

    quor::GuardedPtr<DockSash> m_sash;
    DockComponentRef m_first;
    DockComponentRef m_second;
    DockSplitOrientation m_orientation = DockSplitOrientation::Horizontal;
    double m_proportion = 0.5;
    int m_size1 = 1;
    int m_size2 = 1;
};

// The half-transparent bar that follows the mouse while a sash is dragged.
class DockSashHint : public quor::gui::wx::FeedbackWindow {
public:
    static constexpr unsigned char kAlpha = 127;
    explicit DockSashHint(wxWindow* parent);
};

// The bar between the two children of a splitter; dragging it moves the division.
class DockSash : public quor::gui::wx::Panel, public quor::gui::wx::IDragHandler {
public:
    // orientation: wxHORIZONTAL for a horizontal bar (children stacked), wxVERTICAL for a vertical one.
    DockSash(wxWindow* parent, IDockSashHandler* handler, int thickness, int orientation);
    ~DockSash() override;

    int orientation() const { return m_orientation; }
    // The splitter is going away: the sash no longer reports to it.
    void detachHandler() { m_handler = nullptr; }
    // The hint of the drag in progress, or null.
    DockSashHint* hint() const { return m_hint.get(); }

    // IDragHandler
    bool startsImmediately(const quor::gui::wx::DragInfo& info) override;
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    bool onDrop(bool cancelled, const quor::gui::wx::DragInfo& info) override;

private:
    void onLeftDown(wxMouseEvent& event);
    void destroyHint();

    IDockSashHandler* m_handler;
    int m_orientation;
    wxWeakRef<DockSashHint> m_hint;
    wxPoint m_sashStart;
};
