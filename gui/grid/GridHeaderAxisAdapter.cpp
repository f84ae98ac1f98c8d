#include "gui/grid/GridHeaderAxisAdapter.h"

#include "core/models/ModelProxyHeader.h"
#include "gui/grid/AbstractModelGrid.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/ModelGrid.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace quor::gui::wx {

namespace {

// The header grid of the factories, made in the adapter's panel: a model grid with the theme border and without
// scroll bars of its own.
AbstractModelGrid* makeAxisHeaderGrid(wxPanel* panel)
{
    auto* headerGrid = new ModelGrid(panel, wxBORDER_THEME);
    headerGrid->setOwnScrollBars(false);
    return headerGrid;
}

void installAxisHeader(AbstractGrid* grid, GridHeader* header, int orientation)
{
    if (orientation == 8)
        grid->setRowHeader(header);
    else
        grid->setColumnHeader(header);
}

} // namespace

// ---- GridAxisGridAdapterBase ------------------------------------------------------------------------------------

GridAxisGridAdapterBase::GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractModelGrid* headerGrid, int orientation)
    : m_mainGrid(mainGrid), m_headerGrid(headerGrid), m_orientation(orientation == 8 ? 8 : 4)
{
    wxPanel* panel = makePanel(mainGrid);
    if (wxSizer* sizer = headerGrid->GetContainingSizer())
        sizer->Detach(headerGrid);
    headerGrid->Reparent(panel);
    attach(panel);
}

GridAxisGridAdapterBase::GridAxisGridAdapterBase(AbstractGrid* mainGrid, wxPanel* panel, AbstractModelGrid* headerGrid,
                                                 int orientation)
    : m_mainGrid(mainGrid), m_headerGrid(headerGrid), m_orientation(orientation == 8 ? 8 : 4)
{
    attach(panel);
}

wxPanel* GridAxisGridAdapterBase::makePanel(AbstractGrid* mainGrid)
{
    return new wxPanel(mainGrid, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

void GridAxisGridAdapterBase::attach(wxPanel* panel)
{
    m_panel = panel;
    AbstractModelGrid* headerGrid = m_headerGrid.get();
    headerGrid->Move(0, 0);
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    headerGrid->setHideScrollBars();

    panel->Bind(wxEVT_SIZE, &GridAxisGridAdapterBase::onPanelSize, this);
    headerGrid->scrolled.connect(this, &GridAxisGridAdapterBase::follow);
    if (horizontal()) {
        headerGrid->columnResized.connect(this, [this](int index, int size) {
            if (AbstractGrid* grid = m_mainGrid.get())
                grid->setColWidth(index, float(size));
            layout();
            if (AbstractModelGrid* header = m_headerGrid.get())
                header->Refresh();
        });
        headerGrid->rowResized.connect(this, [this](int, int) { relayout(); });
    } else {
        headerGrid->rowResized.connect(this, [this](int index, int size) {
            if (AbstractGrid* grid = m_mainGrid.get())
                grid->setRowHeightAt(index, float(size));
            layout();
            if (AbstractModelGrid* header = m_headerGrid.get())
                header->Refresh();
        });
        headerGrid->columnResized.connect(this, [this](int, int) { relayout(); });
    }
    layout();
    relayout();
}

GridAxisGridAdapterBase::~GridAxisGridAdapterBase()
{
    if (wxPanel* panel = m_panel.get())
        panel->Unbind(wxEVT_SIZE, &GridAxisGridAdapterBase::onPanelSize, this);
}

wxWindow* GridAxisGridAdapterBase::window()
{
    return m_panel.get();
}

wxSize GridAxisGridAdapterBase::size() const
{
    return m_panel ? m_panel->GetSize() : wxSize(0, 0);
}

int GridAxisGridAdapterBase::count() const
{
    AbstractModelGrid* header = m_headerGrid.get();
    if (!header)
        return 0;
    return horizontal() ? header->columnAxis()->count() : header->rowAxis()->count();
}

void GridAxisGridAdapterBase::setSectionSize(int index, float size)
{
    AbstractModelGrid* header = m_headerGrid.get();
    if (!header)
        return;
    if (horizontal())
        header->setColWidth(index, size);
    else
        header->setRowHeightAt(index, size);
    layout();
}

void GridAxisGridAdapterBase::setUniformSize(float size)
{
    AbstractModelGrid* header = m_headerGrid.get();
    if (!header)
        return;
    (horizontal() ? header->columnAxis() : header->rowAxis())->resetSizes(size);
    header->updateLayout();
    layout();
}

void GridAxisGridAdapterBase::setRect(const wxRect& rect)
{
    if (wxPanel* panel = m_panel.get())
        panel->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_USE_EXISTING);
}

void GridAxisGridAdapterBase::scrollTo(int position)
{
    AbstractModelGrid* header = m_headerGrid.get();
    if (!header)
        return;
    const bool previous = m_reentry;
    m_reentry = true;
    int unitX = 0;
    int unitY = 0;
    header->GetScrollPixelsPerUnit(&unitX, &unitY);
    if (horizontal())
        header->Scroll(unitX > 0 ? position / unitX : position, 0);
    else
        header->Scroll(0, unitY > 0 ? position / unitY : position);
    m_reentry = previous;
}

void GridAxisGridAdapterBase::follow(int x, int y)
{
    AbstractGrid* grid = m_mainGrid.get();
    if (m_reentry || !grid)
        return;
    int unitX = 0;
    int unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint start = grid->GetViewStart();
    if (horizontal())
        grid->Scroll(unitX > 0 ? x / unitX : x, start.y);
    else
        grid->Scroll(start.x, unitY > 0 ? y / unitY : y);
}

void GridAxisGridAdapterBase::layout()
{
    wxPanel* panel = m_panel.get();
    AbstractModelGrid* header = m_headerGrid.get();
    if (!panel || !header)
        return;
    const wxSize client = panel->GetClientSize();
    if (horizontal())
        header->SetSize(0, 0, client.x, header->rowAxis()->totalSize() + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y));
    else
        header->SetSize(0, 0, header->columnAxis()->totalSize() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X),
                        client.y);
}

void GridAxisGridAdapterBase::relayout()
{
    wxPanel* panel = m_panel.get();
    AbstractModelGrid* header = m_headerGrid.get();
    if (!panel || !header)
        return;
    const wxSize client = panel->GetClientSize();
    if (horizontal())
        panel->SetClientSize(client.x, header->rowAxis()->totalSize());
    else
        panel->SetClientSize(header->columnAxis()->totalSize(), client.y);
    layout();
    if (AbstractGrid* grid = m_mainGrid.get())
        grid->layoutHeaders();
    panel->Refresh();
}

void GridAxisGridAdapterBase::onPanelSize(wxSizeEvent& event)
{
    event.Skip();
    layout();
}

// ---- GridAxisGridAdapter ----------------------------------------------------------------------------------------

GridAxisGridAdapter::~GridAxisGridAdapter() = default;

GridAxisGridAdapter* GridAxisGridAdapter::create(AbstractGrid* grid, int orientation, int size)
{
    orientation = orientation == 8 ? 8 : 4;
    wxPanel* panel = makePanel(grid);
    AbstractModelGrid* headerGrid = makeAxisHeaderGrid(panel);
    auto* adapter = new GridAxisGridAdapter(grid, panel, headerGrid, orientation);
    headerGrid->setModel(adapter->createHeaderModel(grid->model()));
    if (orientation == 8) {
        if (size < 0)
            size = int(grid->columnAxis()->uniformSize());
        headerGrid->setSeparatorWidth(grid->rowAxis()->separatorWidth());
        adapter->setRect(wxRect(0, 0, size, -1));
        headerGrid->setColWidth(0, float(size));
        headerGrid->setAlternateRows(grid->alternateRows());
        headerGrid->Refresh();
    } else {
        if (size < 0)
            size = int(grid->rowAxis()->uniformSize());
        headerGrid->setSeparatorWidth(grid->columnAxis()->separatorWidth());
        adapter->setRect(wxRect(0, 0, -1, size));
        headerGrid->setRowHeightAt(0, float(size));
    }
    if (auto* modelGrid = dynamic_cast<AbstractModelGrid*>(grid))
        modelGrid->modelChanged.connect(adapter, &GridAxisGridAdapter::setModel);
    adapter->headerModel()->changed.connect(adapter, [adapter](auto&&...) { adapter->relayout(); });
    installAxisHeader(grid, adapter, orientation);
    return adapter;
}

void GridAxisGridAdapter::setModel(quor::Model* model)
{
    if (m_headerModel)
        m_headerModel->setSourceModel(model);
    relayout();
}

quor::ModelProxyHeader* GridAxisGridAdapter::createHeaderModel(quor::Model* model)
{
    RCPtr<quor::ModelProxyHeader> proxy(new quor::ModelProxyHeader(std::uint32_t(orientation())));
    proxy->setSourceModel(model);
    m_headerModel = proxy;
    return proxy.get();
}

// ---- GenericGridAxisGridAdapter ---------------------------------------------------------------------------------

GenericGridAxisGridAdapter* GenericGridAxisGridAdapter::create(AbstractGrid* grid, quor::Model* model, int orientation)
{
    orientation = orientation == 8 ? 8 : 4;
    wxPanel* panel = makePanel(grid);
    AbstractModelGrid* headerGrid = makeAxisHeaderGrid(panel);
    auto* adapter = new GenericGridAxisGridAdapter(grid, panel, headerGrid, orientation);
    headerGrid->setModel(model);
    if (model)
        model->changed.connect(adapter, [adapter](auto&&...) { adapter->relayout(); });
    installAxisHeader(grid, adapter, orientation);
    return adapter;
}

} // namespace quor::gui::wx
