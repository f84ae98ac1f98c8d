// The column header of a model grid made of the model header view: a panel on the grid holding the header with a
// two-pixel line below it, its widths and scroll position kept in step with the grid's columns.
#pragma once

#include "gui/grid/GridHeader.h"
#include "gui/wx/Panel.h"

#include <wx/weakref.h>

namespace quor {
class Model;
class ModelProxySort;
} // namespace quor

namespace quor::gui::wx {

class AbstractGrid;
class AbstractModelGrid;
class HeaderView;

// The panel that holds a grid's header view.
class HeaderViewGridAdapterPanel : public Panel {
public:
    explicit HeaderViewGridAdapterPanel(wxWindow* parent) : Panel(parent, wxBORDER_NONE, "panel") {}
};

class HeaderViewGridAdapter : public GridHeader {
public:
    // Moves the header view into a new panel on the grid; a width the user gives a header column goes to the
    // grid's column. (A window moved to another parent is not painted again on GTK: where the adapter makes the
    // header itself, it makes it in its panel.)
    HeaderViewGridAdapter(AbstractGrid* grid, HeaderView* header);
    // Makes the panel and a header view in it.
    explicit HeaderViewGridAdapter(AbstractGrid* grid);
    ~HeaderViewGridAdapter() override;

    // The grid's header view over the grid's model, following the grid's model from now on, installed as the
    // grid's column header.
    static HeaderViewGridAdapter* create(AbstractModelGrid* grid);

    wxWindow* window() override;
    void setModel(quor::Model* model) override;
    int orientation() const override { return 4; }
    wxSize size() const override;
    int count() const override;
    void setSectionSize(int index, float size) override;
    void setUniformSize(float size) override;
    void setRect(const wxRect& rect) override;
    void scrollTo(int position) override;
    // Grid alignment 0 left, 1 centred, 2 right; the caption, image and sort arrow stay.
    void setAlignment(int column, int alignment) override;

    // Makes the header sortable, lets its sort changes sort the proxy and shows the proxy's sort now.
    HeaderView* connectSortProxy(quor::ModelProxySort* proxy);

    HeaderView* headerView() const { return m_header.get(); }
    HeaderViewGridAdapterPanel* panel() const { return m_panel.get(); }

private:
    void attach(HeaderViewGridAdapterPanel* panel, HeaderView* header);

    wxWeakRef<AbstractGrid> m_grid;
    wxWeakRef<HeaderViewGridAdapterPanel> m_panel;
    wxWeakRef<HeaderView> m_header;
};

} // namespace quor::gui::wx
