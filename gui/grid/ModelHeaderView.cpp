#include "gui/grid/ModelHeaderView.h"

#include "core/models/Model.h"
#include "gui/wx/App.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <climits>

#include <wx/settings.h>

namespace quor::gui::wx {

HeaderView::HeaderView(wxWindow* parent) : QuorWxHeaderCtrl(parent, wxID_ANY, 0, "headerCtrl")
{
    if (App::isDarkTheme()) {
        // The window theme of native parts is the toolkit's own here; the colours are ours.
        SetBackgroundColour(builtinColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(builtinColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    Bind(wxEVT_SIZE, &HeaderView::onSize, this);
    Bind(HeaderBeginTrack, &HeaderView::onBeginTrack, this);
    Bind(HeaderTrack, &HeaderView::onTrack, this);
    Bind(HeaderEndTrack, &HeaderView::onEndTrack, this);
    Bind(HeaderItemClick, &HeaderView::onItemClick, this);
    Bind(HeaderItemRightClick, &HeaderView::onItemRightClick, this);
    Bind(wxEVT_MOTION, &HeaderView::onMotion, this);
}

HeaderView::~HeaderView()
{
    disconnectModel();
}

void HeaderView::disconnectModel()
{
    m_changedConnection.disconnect();
    m_columnsInsertedConnection.disconnect();
    m_columnsRemovedConnection.disconnect();
}

void HeaderView::setModel(Model* model)
{
    disconnectModel();
    m_model = model;
    if (!m_model) {
        while (itemCount() > 0)
            deleteFirstItem();
        return;
    }
    Refresh();
    // Any change may rename columns; columns added or removed without a change notice count too.
    m_changedConnection = model->changed.connect(this, [this](auto&&...) { Refresh(); });
    m_columnsInsertedConnection = model->columnsInserted.connect(this, [this](auto&&...) { Refresh(); });
    m_columnsRemovedConnection = model->columnsRemoved.connect(this, [this](auto&&...) { Refresh(); });
}

void HeaderView::Refresh(bool eraseBackground, const wxRect* rect)
{
    refreshFromModel();
    QuorWxHeaderCtrl::Refresh(eraseBackground, rect);
}

void HeaderView::refreshFromModel()
{
    Model* model = m_model.get();
    if (!model)
        return;
    const int columns = std::max(model->columnCount(ModelIndex::root()), 0);
    const int existing = itemCount();
    for (int column = 0; column < existing; ++column)
        setItemText(column, model->columnHeaderText(column, ModelIndex::root()));
    for (int column = existing; column < columns; ++column)
        insertColumn(column, model->columnHeaderText(column, ModelIndex::root()));
}

void HeaderView::setColumnFirstSort(int column, ModelSortMode mode)
{
    m_firstSort[column] = headerSortFromMode(mode);
}

QuorWxHeaderSort HeaderView::columnFirstSort(int column) const
{
    const auto found = m_firstSort.find(column);
    return found == m_firstSort.end() ? QuorWxHeaderSort::None : found->second;
}

void HeaderView::setSortIndicator(int column, QuorWxHeaderSort sort)
{
    if (sortIndicator(column) == sort)
        return;
    applySort(column, sort);
}

void HeaderView::setSortIndicator(int column, ModelSortMode mode)
{
    setSortIndicator(column, headerSortFromMode(mode));
}

void HeaderView::applySort(int column, QuorWxHeaderSort sort)
{
    setSortIndicatorOnly(column, sort);
    // A slot may destroy the view.
    GuardedPtr<HeaderView> self(this);
    sortChanged.emit(column, sort);
    if (self)
        sortModeChanged.emit(column, modeFromHeaderSort(sort));
}

QuorWxHeaderSort HeaderView::nextSort(QuorWxHeaderSort current, QuorWxHeaderSort first)
{
    const bool descendingFirst = first == QuorWxHeaderSort::Descending;
    switch (current) {
    case QuorWxHeaderSort::None:
        return first != QuorWxHeaderSort::None ? first : QuorWxHeaderSort::Ascending;
    case QuorWxHeaderSort::Ascending:
        return descendingFirst ? QuorWxHeaderSort::None : QuorWxHeaderSort::Descending;
    case QuorWxHeaderSort::Descending:
        return descendingFirst ? QuorWxHeaderSort::Ascending : QuorWxHeaderSort::None;
    }
    return QuorWxHeaderSort::None;
}

void HeaderView::setColumnWidth(int column, int width)
{
    if (m_settingWidth || column < 0 || column >= itemCount() || itemWidth(column) == std::max(width, 0))
        return;
    m_settingWidth = true;
    setItemWidth(column, width);
    // A slot may destroy the view: the flag is restored only on a living one.
    GuardedPtr<HeaderView> self(this);
    callAtBoundary([&] { widthChanged.emit(column, itemWidth(column)); });
    if (self)
        m_settingWidth = false;
}

int HeaderView::hitTest(const wxPoint& point) const
{
    return itemAt(point);
}

void HeaderView::fitLastColumn()
{
    const int count = itemCount();
    if (count == 0)
        return;
    const int last = count - 1;
    {
        FreezeScope freeze(this);
        const int client = GetClientSize().x;
        long long others = 0;
        for (int column = 0; column < last; ++column)
            others += itemWidth(column);
        const long long width = count == 1 ? client : std::max<long long>(client - others, 1);
        setItemWidth(last, int(std::clamp<long long>(width, 0, INT_MAX / 2)));
    }
    widthChanged.emit(last, itemWidth(last));
}

void HeaderView::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_stretchLastColumn)
        callAtBoundary([this] { fitLastColumn(); });
}

void HeaderView::onBeginTrack(QuorWxHeaderEvent& event)
{
    event.Skip();
    if (m_stretchLastColumn)
        callAtBoundary([this] { fitLastColumn(); });
}

void HeaderView::onTrack(QuorWxHeaderEvent& event)
{
    event.Skip();
    const int column = event.column();
    callAtBoundary([&] { widthChanged.emit(column, itemWidth(column)); });
}

void HeaderView::onEndTrack(QuorWxHeaderEvent& event)
{
    event.Skip();
    const int column = event.column();
    callAtBoundary([&] {
        GuardedPtr<HeaderView> self(this);
        widthChanged.emit(column, itemWidth(column));
        if (self && m_stretchLastColumn)
            fitLastColumn();
    });
}

void HeaderView::onItemClick(QuorWxHeaderEvent& event)
{
    event.Skip();
    const int column = event.column();
    callAtBoundary([&] {
        GuardedPtr<HeaderView> self(this);
        if (m_sortable && (m_sortableColumn < 0 || m_sortableColumn == column))
            applySort(column, nextSort(sortIndicator(column), columnFirstSort(column)));
        if (self)
            clicked.emit(column);
    });
}

void HeaderView::onItemRightClick(QuorWxHeaderEvent& event)
{
    event.Skip();
    const int column = event.column();
    callAtBoundary([&] { rightClicked.emit(column); });
}

void HeaderView::onMotion(wxMouseEvent& event)
{
    event.Skip();
    Model* model = m_model.get();
    if (!model)
        return;
    callAtBoundary([&] {
        const int column = hitTest(event.GetPosition());
        const String tip =
            column < 0 ? String() : model->columnHeaderData(ModelIndex(-1, column), ModelRole::ToolTip).toString();
        if (tip != String(GetToolTipText()))
            SetToolTip(tip);
    });
}

} // namespace quor::gui::wx
