#include "gui/grid/GridHeaderViewAdapter.h"

#include "core/models/ModelProxySort.h"
#include "gui/grid/AbstractModelGrid.h"
#include "gui/grid/ModelHeaderView.h"
#include "gui/wx/DpiScale.h"
#include "units/colour/SmartColour.h"

#include <cmath>

#include <wx/settings.h>
#include <wx/sizer.h>

namespace quor::gui::wx {

HeaderViewGridAdapter::HeaderViewGridAdapter(AbstractGrid* grid, HeaderView* header) : m_grid(grid)
{
    auto* panel = new HeaderViewGridAdapterPanel(grid);
    if (wxSizer* sizer = header->GetContainingSizer())
        sizer->Detach(header);
    header->Reparent(panel);
    attach(panel, header);
}

HeaderViewGridAdapter::HeaderViewGridAdapter(AbstractGrid* grid) : m_grid(grid)
{
    auto* panel = new HeaderViewGridAdapterPanel(grid);
    attach(panel, new HeaderView(panel));
}

void HeaderViewGridAdapter::attach(HeaderViewGridAdapterPanel* panel, HeaderView* header)
{
    m_panel = panel;
    m_header = header;
    const int line = ScaleForDpi(panel, 2);
    const wxSize headerSize(header->GetSize().x, header->GetBestSize().y);
    panel->SetSize(wxSize(headerSize.x, headerSize.y + line));

    // The panel's colour shows as a line below the header.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(header, 1, wxEXPAND);
    sizer->AddSpacer(line);
    panel->SetSizer(sizer);
    panel->SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNSHADOW));
    panel->Layout();

    header->widthChanged.connect(this, [this](int column, int width) {
        if (AbstractGrid* owner = m_grid.get())
            owner->resizeColumnFromHeader(column, float(width));
    });
}

HeaderViewGridAdapter::~HeaderViewGridAdapter() = default;

HeaderViewGridAdapter* HeaderViewGridAdapter::create(AbstractModelGrid* grid)
{
    auto* adapter = new HeaderViewGridAdapter(grid);
    adapter->headerView()->setModel(grid->model());
    grid->modelChanged.connect(adapter, &HeaderViewGridAdapter::setModel);
    grid->setColumnHeader(adapter);
    return adapter;
}

wxWindow* HeaderViewGridAdapter::window()
{
    return m_panel.get();
}

void HeaderViewGridAdapter::setModel(quor::Model* model)
{
    if (HeaderView* header = m_header.get())
        header->setModel(model);
}

wxSize HeaderViewGridAdapter::size() const
{
    return m_panel ? m_panel->GetSize() : wxSize(0, 0);
}

int HeaderViewGridAdapter::count() const
{
    return m_header ? m_header->itemCount() : 0;
}

void HeaderViewGridAdapter::setSectionSize(int index, float size)
{
    if (HeaderView* header = m_header.get())
        header->setColumnWidth(index, int(std::lround(size)));
}

void HeaderViewGridAdapter::setUniformSize(float size)
{
    if (HeaderView* header = m_header.get())
        for (int column = 0; column < header->itemCount(); ++column)
            header->setColumnWidth(column, int(std::lround(size)));
}

void HeaderViewGridAdapter::setRect(const wxRect& rect)
{
    if (m_panel)
        m_panel->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_USE_EXISTING);
}

void HeaderViewGridAdapter::scrollTo(int position)
{
    HeaderView* header = m_header.get();
    if (!header)
        return;
    header->setScrollOffset(position);
    header->Refresh();
}

void HeaderViewGridAdapter::setAlignment(int column, int alignment)
{
    HeaderView* header = m_header.get();
    if (!header || column < 0 || column >= header->itemCount())
        return;
    QuorWxHeaderItem item;
    item.mask = QuorWxHeaderItem::MaskText | QuorWxHeaderItem::MaskImage | QuorWxHeaderItem::MaskAlignment;
    header->GetItem(column, item);
    // The grid numbers alignments left, centred, right; the header left, right, centred.
    item.alignment = alignment == 1   ? int(QuorWxHeaderItem::AlignCentre)
                     : alignment == 2 ? int(QuorWxHeaderItem::AlignRight)
                                      : int(QuorWxHeaderItem::AlignLeft);
    // An item without an image keeps none.
    if (!header->itemShowsImage(column))
        item.mask &= ~std::uint32_t(QuorWxHeaderItem::MaskImage);
    header->SetItem(column, item);
}

HeaderView* HeaderViewGridAdapter::connectSortProxy(quor::ModelProxySort* proxy)
{
    HeaderView* header = m_header.get();
    if (!header || !proxy)
        return header;
    header->setSortable();
    header->sortModeChanged.connect(proxy, &quor::ModelProxySort::setSort);
    header->setSortIndicatorOnly(proxy->sortColumn(), headerSortFromMode(proxy->sortMode()));
    return header;
}

} // namespace quor::gui::wx
