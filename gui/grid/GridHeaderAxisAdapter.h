// Column and row headers of a grid made of a second, smaller model grid, so that header cells can be several rows
// high, coloured or edited like cells. The header grid sits in a panel on the main grid; sizes and scroll positions
// follow each other both ways.
#pragma once

#include "core/objects/RCPtr.h"
#include "gui/grid/GridHeader.h"

#include <wx/event.h>
#include <wx/weakref.h>

class wxPanel;
class wxSizeEvent;

namespace quor {
class Model;
class ModelProxyHeader;
} // namespace quor

namespace quor::gui::wx {

class AbstractGrid;
class AbstractModelGrid;

class GridAxisGridAdapterBase : public wxEvtHandler, public GridHeader {
public:
    // Moves the header grid into a new panel on the main grid and hides its scroll bars. orientation 4 makes a
    // column header, 8 a row header.
    GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractModelGrid* headerGrid, int orientation);
    // The header grid was made in panel, a panel of makePanel: nothing moves (a window moved to another parent is
    // not painted again on GTK).
    GridAxisGridAdapterBase(AbstractGrid* mainGrid, wxPanel* panel, AbstractModelGrid* headerGrid, int orientation);
    ~GridAxisGridAdapterBase() override;

    // The panel that holds a header grid: a child of the main grid, named "panel", without a border.
    static wxPanel* makePanel(AbstractGrid* mainGrid);

    wxWindow* window() override;
    int orientation() const override { return m_orientation; }
    wxSize size() const override;
    int count() const override;
    void setSectionSize(int index, float size) override;
    void setUniformSize(float size) override;
    void setRect(const wxRect& rect) override;
    // Scrolls the header grid along its axis without the header grid scrolling the main grid back.
    void scrollTo(int position) override;
    void setAlignment(int column, int alignment) override {}

    // The header grid fills the panel; across the axis it is as long as its cells plus a scroll bar, which the
    // panel clips.
    void layout();
    // The panel takes the header grid's length across the axis, then the main grid places its headers again.
    void relayout();

    AbstractModelGrid* headerGrid() const { return m_headerGrid.get(); }
    AbstractGrid* mainGrid() const { return m_mainGrid.get(); }
    wxPanel* panel() const { return m_panel.get(); }

private:
    void attach(wxPanel* panel);
    bool horizontal() const { return m_orientation != 8; }
    void follow(int x, int y);
    void onPanelSize(wxSizeEvent& event);

    wxWeakRef<wxPanel> m_panel;
    wxWeakRef<AbstractGrid> m_mainGrid;
    wxWeakRef<AbstractModelGrid> m_headerGrid;
    int m_orientation;
    bool m_reentry = false;
};

// A header grid showing the main grid's own column or row headers through a header proxy.
class GridAxisGridAdapter : public GridAxisGridAdapterBase {
public:
    using GridAxisGridAdapterBase::GridAxisGridAdapterBase;
    ~GridAxisGridAdapter() override;

    // The main grid's header along the orientation as a model grid: a negative size takes the main grid's uniform
    // row height (column header) or uniform column width (row header). Installed as the main grid's header.
    static GridAxisGridAdapter* create(AbstractGrid* grid, int orientation, int size);

    void setModel(quor::Model* model) override;
    // A new header proxy over the model (replacing the previous one), the model the header grid shows.
    quor::ModelProxyHeader* createHeaderModel(quor::Model* model);
    quor::ModelProxyHeader* headerModel() const { return m_headerModel.get(); }

private:
    RCPtr<quor::ModelProxyHeader> m_headerModel;
};

// A header grid showing a model the caller gives.
class GenericGridAxisGridAdapter : public GridAxisGridAdapterBase {
public:
    using GridAxisGridAdapterBase::GridAxisGridAdapterBase;

    // A header grid over the model, installed as the grid's column (4) or row (8) header; the model and the header
    // grid's defaults decide its sizes.
    static GenericGridAxisGridAdapter* create(AbstractGrid* grid, quor::Model* model, int orientation);

    void setModel(quor::Model*) override {}
};

} // namespace quor::gui::wx
