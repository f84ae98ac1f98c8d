#include "views/layers/ChannelsView.h"

#include <algorithm>
#include <string>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "core/diag/Logger.h"
#include "core/props/Property.h"
#include "core/props/Property2.h"
#include "core/props/PropertyPolicy.h"
#include "core/text/NumberText.h"
#include "dock/AddView.h"
#include "dock/DockButton.h"
#include "dock/DockHost.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DragFrame.h"
#include "dock/PropertyModel.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MessageBox.h"
#include "gui/wx/NameListClipboardData.h"
#include "views/layers/ChannelViewCellRenderer.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"

#include <wx/dc.h>
#include <wx/sizer.h>

namespace zel {

using quor::String;
using quor::translate;
namespace gw = quor::gui::wx;

namespace {

ChannelsViewDocked* s_dockedChannelsView = nullptr;

// Widths of the list's columns at 96 DPI, as the workspace stores them.
constexpr int kNameColumnWidth = 160;
constexpr int kValueColumnWidth = 80;
// A stored record names at most this many columns; a column is at most this wide.
constexpr int kMaxStoredColumns = 1024;
constexpr int kMaxStoredColumnWidth = 10000;

// One option of a view for the property framework: read and written through the view while it lives; afterwards
// both raise the framework's expired exception.
class ChannelsViewOptionAccessor {
public:
    using Access = bool;
    static constexpr int writable = 1;

    ChannelsViewOptionAccessor(ChannelsView* view, bool (ChannelsView::*get)() const, void (ChannelsView::*set)(bool))
        : m_view(view), m_get(get), m_set(set)
    {
    }
    bool read() const
    {
        const ChannelsView* view = m_view.get();
        if (!view)
            throw quor::ObjectExpiredException();
        return (view->*m_get)();
    }
    void write(bool value)
    {
        ChannelsView* view = m_view.get();
        if (!view)
            throw quor::ObjectExpiredException();
        (view->*m_set)(value);
    }

private:
    quor::GuardedPtr<ChannelsView> m_view;
    bool (ChannelsView::*m_get)() const;
    void (ChannelsView::*m_set)(bool);
};

wxWindow* createChannelsViewWindow(wxWindow* parent)
{
    return new ChannelsView(parent);
}

wxWindow* createChannelsViewDockedWindow(wxWindow* parent)
{
    return ChannelsViewDocked::instanceFor(parent);
}

void logChannelsViewWarning(const String& text)
{
    if (auto* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Warning, "Channels view: ", text);
}

} // namespace

// ---- ChannelsViewHeader ------------------------------------------------------------------------------------------

ChannelsViewHeader::ChannelsViewHeader(gw::AbstractGrid* list, ChannelsView* view)
    : AbstractGrid(list, new quor::gui::GridAxisVariableResize, nullptr, wxBORDER_NONE), m_view(view), m_list(list),
      m_background(gw::SmartColour::parse(L"Preferences/GridHeaderBackground")),
      m_line(gw::SmartColour::parse(L"Preferences/GridHeaderLine")),
      m_text(gw::SmartColour::parse(L"Preferences/GridHeaderText")),
      m_hoverText(gw::SmartColour::parse(L"Preferences/GridHeaderHoverText")),
      m_hoverBackground(gw::SmartColour::parse(L"Preferences/GridHeaderHoverBackground"))
{
    setHideScrollBars();
    setCellBackground(m_background);
    setLineColour(m_line);
    setTextColour(m_text);
    setDefaultColumnWidth(float(kValueColumnWidth));
    setColumnCount(1);
    setColWidth(0, float(kNameColumnWidth));
    setRowCount(1);
    setDefaultAlignment(2);
    setColumnAlignment(0, 0);
    enableCellToolTips(true);
    setHoverTracking(true);
    const int height = gw::DefaultTextHeight() + 8;
    setRowHeight(float(height));
    SetMinSize(wxSize(-1, height));
    SetSize(wxSize(GetSize().x, height));
    view->model().changed.connect(this, [this](const quor::ModelSelection&, quor::Model*) { followModel(); });
    followModel();
}

ChannelsViewHeader::~ChannelsViewHeader() = default;

void ChannelsViewHeader::followModel()
{
    const int count = m_view->model().columnCount(quor::ModelIndex::root());
    if (count != columnCount()) {
        setColumnCount(count);
        // New columns take the list's widths.
        for (int c = 0; c < count && c < m_list->columnCount(); ++c)
            columnAxis()->setSize(c, m_list->columnAxis()->size(c));
        updateLayout();
    }
    refreshCells();
}

String ChannelsViewHeader::cellText(int, int column) const
{
    const ChannelViewModel& model = m_view->model();
    const int delta = model.deltaLayer();
    const String name = model.columnName(column);
    if (column >= 1 && delta >= 0 && column != delta + 1)
        return String(L"\u0394 ") + name;
    return name;
}

String ChannelsViewHeader::cellToolTip(int, int column) const
{
    return column == 0 ? translate(L"Click to change sorting mode.")
                       : translate(L"Click to show differences relative to this column.");
}

String ChannelsViewHeader::sortIconName() const
{
    switch (m_view->sortMode()) {
    case 1:
        return L"sort-asc";
    case 2:
        return L"sort-desc";
    default:
        return L"sort-none";
    }
}

void ChannelsViewHeader::drawCell(gw::GridCellContext& context, wxDC& dc, const wxRect&)
{
    const bool hover = hoverCell() == wxPoint(int(context.row), int(context.column));
    const wxColour background = (hover ? m_hoverBackground : m_background).toWxColour();
    const wxColour text = (hover ? m_hoverText : m_text).toWxColour();
    wxRect content = context.cellRect;
    content.Deflate(2, 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(context.cellRect);
    dc.SetPen(wxPen(text));
    dc.SetTextForeground(text);
    dc.SetTextBackground(background);

    const int column = int(context.column);
    wxBitmap icon;
    gw::App* app = gw::App::instance();
    if (column == 0) {
        if (app)
            icon = app->iconSource(sortIconName()).bitmap(this);
    } else {
        LogContext* logContext = m_view->logContext();
        if (!logContext)
            return;
        Layers& layers = logContext->layers();
        if (Layer* layer = layers.layerAt(size_t(column - 1)))
            icon = layers.layerIcon(layer).bitmap(this);
    }
    if (icon.IsOk()) {
        dc.DrawBitmap(icon, content.x, content.y + (content.height - icon.GetHeight()) / 2, true);
        content.x += icon.GetWidth() + 3;
        content.width -= icon.GetWidth() + 3;
    }
    dc.DrawText(cellText(0, column), content.x, content.y);
}

void ChannelsViewHeader::onCellClick(gw::GridCellEvent& event)
{
    const quor::GuardedPtr<ChannelsViewHeader> self(this);
    AbstractGrid::onCellClick(event);
    if (self && event.column >= 0)
        columnClicked.emit(event.column);
}

void ChannelsViewHeader::onColumnResize(int column)
{
    AbstractGrid::onColumnResize(column);
    m_list->setColWidth(column, columnAxis()->size(column));
}

void ChannelsViewHeader::setScrollOffset(int offset)
{
    m_scrollOffset = offset;
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    Scroll(unitX > 0 ? offset / unitX : offset, 0);
    Refresh(false);
}

// ---- ChannelsViewHeaderAdapter -----------------------------------------------------------------------------------

ChannelsViewHeaderAdapter::ChannelsViewHeaderAdapter(ChannelsViewHeader* header) : m_header(header)
{
}

ChannelsViewHeaderAdapter::~ChannelsViewHeaderAdapter() = default;

wxWindow* ChannelsViewHeaderAdapter::window()
{
    return m_header.get();
}

wxSize ChannelsViewHeaderAdapter::size() const
{
    const ChannelsViewHeader* header = m_header.get();
    return header ? wxSize(header->GetSize().x, header->GetMinSize().y) : wxSize(0, 0);
}

int ChannelsViewHeaderAdapter::count() const
{
    const ChannelsViewHeader* header = m_header.get();
    return header ? header->columnCount() : 0;
}

void ChannelsViewHeaderAdapter::setSectionSize(int index, float size)
{
    ChannelsViewHeader* header = m_header.get();
    if (!header || index < 0 || index >= header->columnCount())
        return;
    if (header->columnAxis()->setSize(index, size))
        header->updateLayout();
    header->Refresh(false);
}

void ChannelsViewHeaderAdapter::setUniformSize(float size)
{
    if (ChannelsViewHeader* header = m_header.get()) {
        header->columnAxis()->resetSizes(size);
        header->updateLayout();
    }
}

void ChannelsViewHeaderAdapter::setRect(const wxRect& rect)
{
    if (ChannelsViewHeader* header = m_header.get())
        header->SetSize(rect);
}

void ChannelsViewHeaderAdapter::scrollTo(int position)
{
    if (ChannelsViewHeader* header = m_header.get())
        header->setScrollOffset(position);
}

// ---- ChannelsView ------------------------------------------------------------------------------------------------

ChannelsView::ChannelsView(wxWindow* parent)
    : AppPanel(parent, L"ChannelsView"), m_alarmBackground(gw::SmartColour::parse(L"Preferences/GridAlarmBackground")),
      m_gridBackground(gw::SmartColour::parse(L"Preferences/GridBackground")),
      m_gridBackground2(gw::SmartColour::parse(L"Preferences/GridBackground2")),
      m_gridLine(gw::SmartColour::parse(L"Preferences/GridLine")),
      m_gridText(gw::SmartColour::parse(L"Preferences/GridText"))
{
    setLayoutPriority(1, 1);
    setDefaultSize(gw::ScaleSizeForDpi(this, wxSize(300, 800)));
    m_columnWidths = {kNameColumnWidth};

    m_searchField = m_searchUI.createUI(this);
    m_searchProxy.setSourceModel(&m_model);
    m_searchUI.connectHideModel(&m_searchProxy);

    m_grid = new gw::ModelGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_NONE);
    m_grid->setColumnAxis(new quor::gui::GridAxisVariableResize);
    m_grid->setSelectionUnit(1);
    m_grid->setSelectionMode(4);
    m_grid->enableCellToolTips(true);
    m_grid->setEllipsize(true);
    m_grid->setCellBackground(m_gridBackground);
    m_grid->setAlternateBackground(m_gridBackground2);
    m_grid->setLineColour(m_gridLine);
    m_grid->setTextColour(m_gridText);
    m_grid->setRowHeight(float(std::max(gw::DefaultTextHeight() + 4, gw::ScaleForDpi(this, 21))));
    m_grid->setDefaultColumnWidth(float(gw::ScaleForDpi(this, kValueColumnWidth)));
    m_grid->setDefaultAlignment(2);
    m_grid->setColumnAlignment(0, 0);
    m_grid->setModel(&m_searchProxy);
    applyColumnWidths();

    m_header = new ChannelsViewHeader(m_grid, this);
    m_grid->setColumnHeader(new ChannelsViewHeaderAdapter(m_header));

    m_header->columnClicked.connect(this, [this](int column) { onHeaderColumnClicked(column); });
    m_grid->cellPressed.connect(this, [this](gw::GridCellEvent& event) {
        const quor::ModelIndex source = m_grid->sourceIndexAt(event.row, event.column);
        if (source.isValid())
            selectChannelOfRow(source.row(), true);
    });
    m_grid->sourceSelectionChanged.connect(this, [this](const quor::ModelSelection& selection) {
        if (!selection.isEmpty())
            selectChannelOfRow(selection.at(0).row(), false);
    });
    m_grid->cellDoubleClicked.connect(this, [this](gw::GridCellEvent&) { showChannelProperties(); });
    m_grid->columnResized.connect(this, [this](int column, int width) { onListColumnResized(column, width); });
    m_grid->beginDrag.connect(this, [this](gw::GridCellEvent& event) { startDrag(event); });
    m_model.changed.connect(this, [this](const quor::ModelSelection&, quor::Model*) { applyColumnWidths(); });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_searchField, 0, wxEXPAND);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    sizer->Show(m_searchField, m_showSearchFilter, true);

    m_cellRenderer = quor::RCPtr<ChannelViewCellRenderer>(new ChannelViewCellRenderer(this));
    m_grid->setDefaultRenderer(quor::RCPtr<gw::IGridCellRenderer>(m_cellRenderer.get()));
    SetMinSize(wxSize(100, 100));
    m_findController.attach(m_grid);
    if (gw::GridViewport* viewport = m_grid->viewport())
        viewport->Bind(wxEVT_KEY_DOWN, &ChannelsView::onKeyDown, this);
}

ChannelsView::~ChannelsView()
{
    if (m_dragFrame)
        m_dragFrame->Destroy();
    m_findController.attach(nullptr);
    if (m_cellRenderer)
        m_cellRenderer->detach();
    setLogContext(nullptr);
}

void ChannelsView::defineProperties(quor::PropertyModel& model)
{
    AppPanel::defineProperties(model);
    quor::PropertyCategory* appearance = model.category(L"appearance", translate(L"Appearance"));
    const auto add = [&](const wchar_t* name, const wchar_t* label, const wchar_t* help,
                         bool (ChannelsView::*get)() const, void (ChannelsView::*set)(bool)) {
        auto description = quor::PropertyDescription::create(name, translate(label), translate(help));
        model.addProperty(
            quor::makeProperty2<quor::BoolPropertyPolicy>(description, ChannelsViewOptionAccessor(this, get, set)),
            appearance);
    };
    add(L"show_search_ui", L"Show Search Filter", L"Enable display of search filter.", &ChannelsView::showSearchFilter,
        &ChannelsView::setShowSearchFilter);
    add(L"show_alarms", L"Show limits", L"Enable display of out of range limits.", &ChannelsView::showLimits,
        &ChannelsView::setShowLimits);
}

void ChannelsView::setProject(AppProject* project)
{
    AppPanel::setProject(project);
    setLogContext(projectLogContext(project));
}

void ChannelsView::setLogContext(LogContext* context)
{
    if (m_context == context && context)
        return;
    if (m_context)
        m_context->removeEventHandler(this);
    m_context = context;
    if (context)
        context->addEventHandler(this);
    m_model.setChannelsModel(context ? context->channelsModel() : nullptr);
    m_lastSelected.clear();
    if (m_header)
        m_header->followModel();
    refreshGrid();
}

void ChannelsView::handle(const events::BaseUnitsChanged&)
{
    m_model.notifyChanged();
    refreshGrid();
}

void ChannelsView::handle(const events::ContextDestroyed&)
{
    // The context is on its way out: nothing of it is asked again, not even to remove this view.
    m_context = nullptr;
    setLogContext(nullptr);
}

void ChannelsView::serialize(quor::Archive& archive)
{
    serializeBase(archive);
    {
        quor::ArchiveElementScope element(archive);
        if (element.begin(L"model"))
            m_model.serialize(archive);
    }
    serializeColumns(archive);
    if (archive.isLoading()) {
        applyColumnWidths();
        refreshGrid();
    }
}

void ChannelsView::serializeColumns(quor::Archive& archive)
{
    quor::ArchiveElementScope element(archive);
    if (!element.begin(L"columns"))
        return;
    if (archive.isSaving()) {
        for (int width : m_columnWidths) {
            if (archive.beginElement(L"column")) {
                String text = quor::String::Format(L"%d", width);
                archive.attribute(L"width", text);
                archive.endElement();
            }
        }
        return;
    }
    std::vector<int> widths;
    bool bad = false;
    if (archive.beginFirstChild()) {
        do {
            if (archive.elementName() == L"column" && int(widths.size()) < kMaxStoredColumns) {
                String text;
                bool ok = archive.attribute(L"width", text);
                int64_t width = 0;
                if (ok) {
                    // Digits only: "12px" or "1e9" are not widths.
                    const std::wstring digits = text.Strip(wxString::both).ToStdWstring();
                    ok = !digits.empty() && digits.size() <= 6 &&
                         std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
                    width = ok ? std::stoll(digits) : 0;
                }
                if (ok && width >= 1 && width <= kMaxStoredColumnWidth) {
                    widths.push_back(int(width));
                } else {
                    widths.push_back(widths.empty() ? kNameColumnWidth : kValueColumnWidth);
                    bad = true;
                }
            } else if (archive.elementName() == L"column") {
                bad = true;
            }
            archive.endElement();
        } while (archive.beginNextChild());
    }
    if (bad)
        logChannelsViewWarning(L"unreadable column widths left at their defaults: columns");
    if (widths.empty())
        widths.push_back(kNameColumnWidth);
    m_columnWidths = std::move(widths);
}

void ChannelsView::applyColumnWidths()
{
    if (!m_grid)
        return;
    m_applyingWidths = true;
    const int count = m_grid->columnCount();
    for (int c = 0; c < count; ++c) {
        const int width = c < int(m_columnWidths.size()) ? m_columnWidths[size_t(c)] : kValueColumnWidth;
        const float scaled = float(gw::ScaleForDpi(this, width));
        if (m_grid->columnAxis()->size(c) != scaled)
            m_grid->setColWidth(c, scaled);
    }
    m_applyingWidths = false;
}

void ChannelsView::onListColumnResized(int column, int width)
{
    if (m_applyingWidths || column < 0 || column >= kMaxStoredColumns)
        return;
    if (int(m_columnWidths.size()) <= column)
        m_columnWidths.resize(size_t(column) + 1, kValueColumnWidth);
    m_columnWidths[size_t(column)] = std::max(1, int(gw::UnscaleForDpi(this, double(width)) + 0.5));
    markModified();
}

void ChannelsView::initDockedWindow(DockComponent* window, DockedWindowInfo* info)
{
    AppPanel::initDockedWindow(window, info);
    if (!info)
        return;
    quor::GuardedPtr<ChannelsView> self(this);
    DockButtonRef button(new DockButton(DockButton::namedIcon(L"dock_config"), [self] {
        if (ChannelsView* view = self.get())
            view->configure();
    }));
    button->setTooltip(translate(L"Configure..."));
    info->buttons.push_back(button);
}

void ChannelsView::configure()
{
    standIn(L"The channel list configuration");
}

void ChannelsView::standIn(const wchar_t* feature)
{
    gw::msgbox::AppMessageBox(translate(feature) + translate(L" is not available yet."), wxOK | wxICON_INFORMATION,
                              this);
}

// ---- options -----------------------------------------------------------------------------------------------------

void ChannelsView::markModified()
{
    DockHost::instance().setModified(true);
}

void ChannelsView::refreshGrid()
{
    if (m_grid)
        m_grid->refreshCells();
    if (m_header)
        m_header->refreshCells();
}

void ChannelsView::optionChanged(bool notify, bool refresh)
{
    if (notify)
        m_model.notifyChanged();
    if (refresh)
        refreshGrid();
    markModified();
}

void ChannelsView::setShowSearchFilter(bool on)
{
    if (m_showSearchFilter == on)
        return;
    m_showSearchFilter = on;
    if (wxSizer* sizer = GetSizer()) {
        sizer->Show(m_searchField, on, true);
        Layout();
    }
    markModified();
}

void ChannelsView::setShowLimits(bool on)
{
    if (m_showLimits == on)
        return;
    m_showLimits = on;
    optionChanged(false, true);
}

void ChannelsView::setShowRawValues(bool on)
{
    if (showRawValues() == on)
        return;
    m_model.setShowRawValues(on);
    optionChanged(false, true);
}

void ChannelsView::setShowRawHex(bool on)
{
    if (showRawHex() == on)
        return;
    m_model.setShowRawHex(on);
    optionChanged(false, true);
}

void ChannelsView::setShowCursorDetails(bool on)
{
    if (showCursorDetails() == on)
        return;
    m_model.setShowCursorDetails(on);
    optionChanged(false, true);
}

void ChannelsView::setShowDetail(int kind, bool on)
{
    if (kind < 0 || kind >= ChannelViewModel::kDetailKinds || showDetail(kind) == on)
        return;
    m_model.setShowDetail(kind, on);
    optionChanged(false, true);
}

void ChannelsView::setMaxLayerColumns(uint32_t count)
{
    if (maxLayerColumns() == count)
        return;
    m_model.setMaxLayerColumns(count);
    optionChanged(false, false);
}

void ChannelsView::setTimePrecision(int digits)
{
    if (timePrecision() == digits)
        return;
    m_model.setTimePrecision(digits);
    optionChanged(false, false);
}

void ChannelsView::setDistancePrecision(int digits)
{
    if (distancePrecision() == digits)
        return;
    m_model.setDistancePrecision(digits);
    optionChanged(false, false);
}

void ChannelsView::setSortMode(int mode)
{
    if (sortMode() == mode)
        return;
    m_model.setSort(mode);
    markModified();
    refreshGrid();
}

void ChannelsView::setShowAllChannels(bool on)
{
    if (showAllChannels() == on)
        return;
    m_model.setShowAll(on);
    markModified();
}

void ChannelsView::setChannels(const std::vector<ChannelName>& channels)
{
    if (channels == m_model.channels())
        return;
    m_model.setChannels(channels);
    markModified();
}

// ---- rows and cells ----------------------------------------------------------------------------------------------

void ChannelsView::onHeaderColumnClicked(int column)
{
    if (column == 0) {
        const int mode = sortMode();
        setSortMode(mode == 1 ? 2 : mode == 2 ? 0 : 1);
    } else if (column >= 1) {
        m_model.toggleDeltaLayer(column - 1);
        markModified();
    }
    refreshGrid();
}

void ChannelsView::prepareCell(quor::ModelIndex& index, gw::GridCellContext& context)
{
    index = m_grid->sourceIndexAt(int(context.row), int(context.column));
    const int row = index.row();
    const int column = int(context.column);
    const int channel = m_model.channelIndexForRow(row);
    if (channel < 0) {
        context.text = m_model.text(index, quor::ModelRole::Display);
        return;
    }
    const ChannelName name = m_model.channelNameForRow(row);
    bool alarm = false;
    if (column >= 1) {
        double value = 0;
        m_model.valueText(context.text, value, alarm, name.name, column - 1, m_model.deltaLayer());
    } else {
        context.text = m_model.channelLabel(name.name);
        if (!m_showLimits)
            return;
        // The name cell follows the main layer alone.
        if (m_context) {
            Layer* main = m_context->layers().layerAt(0);
            alarm = main && main->logFile() && main->logFile()->isLoaded() && m_model.isAlarm(name.name, 0);
        }
    }
    if (m_showLimits && alarm)
        context.background = m_alarmBackground.toWxColour();
}

std::vector<int> ChannelsView::selectedRows() const
{
    std::vector<int> rows;
    if (!m_grid)
        return rows;
    for (const quor::ModelIndex& index : m_grid->sourceSelection()) {
        const int row = index.row();
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    return rows;
}

ChannelName ChannelsView::currentChannelName() const
{
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? ChannelName() : m_model.channelNameForRow(rows.front());
}

void ChannelsView::selectedChannelNames(std::vector<ChannelName>& names) const
{
    for (int row : selectedRows())
        if (m_model.channelIndexForRow(row) != -1)
            names.push_back(m_model.channelNameForRow(row));
}

void ChannelsView::selectChannelOfRow(int row, bool pressed)
{
    if (!m_context || row < 0 || row >= m_model.rowCount(quor::ModelIndex::root()))
        return;
    const ChannelName name = m_model.channelNameForRow(row);
    if (name.name.empty())
        return;
    // A press selects at once; the selection change that follows it names the same channel and stays quiet.
    if (!pressed && name.name == m_lastSelected)
        return;
    m_lastSelected = name.name;
    if (LogFileModel* model = m_context->logFileModel())
        model->selectChannel(name.name);
}

void ChannelsView::showChannelProperties()
{
    std::vector<ChannelName> names;
    selectedChannelNames(names);
    if (names.empty())
        return;
    standIn(L"The channel properties dialog");
}

void ChannelsView::onKeyDown(wxKeyEvent& event)
{
    // Enter and the keypad's Enter (13 and 370 on every toolkit) open the properties of the selection.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        gw::callAtBoundary([this] { showChannelProperties(); });
        return;
    }
    event.Skip();
}

// ---- ChannelsViewDocked --------------------------------------------------------------------------------------------

ChannelsViewDocked::ChannelsViewDocked(wxWindow* parent) : ChannelsView(parent)
{
    s_dockedChannelsView = this;
}

ChannelsViewDocked::~ChannelsViewDocked()
{
    if (s_dockedChannelsView == this)
        s_dockedChannelsView = nullptr;
}

ChannelsViewDocked* ChannelsViewDocked::instance()
{
    return s_dockedChannelsView;
}

ChannelsViewDocked* ChannelsViewDocked::instanceFor(wxWindow* parent)
{
    if (!s_dockedChannelsView)
        return new ChannelsViewDocked(parent);
    if (s_dockedChannelsView->GetParent() != parent) {
        if (wxSizer* sizer = s_dockedChannelsView->GetContainingSizer())
            sizer->Detach(s_dockedChannelsView);
        s_dockedChannelsView->Reparent(parent);
    }
    return s_dockedChannelsView;
}

// ---- registration --------------------------------------------------------------------------------------------------

void registerChannelsViewClasses()
{
    quor::ArchiveClassRegistry::instance().registerClass(typeid(ChannelsView), L"ChannelsView",
                                                         &createChannelsViewWindow);
    quor::ArchiveClassRegistry::instance().registerClass(typeid(ChannelsViewDocked), L"ChannelsViewDocked",
                                                         &createChannelsViewDockedWindow);
    AddViewKind kind;
    kind.name = L"ChannelsView";
    kind.title = L"Channel List";
    kind.icon = L"channels";
    kind.create = [](wxWindow* parent) -> AppPanel* { return new ChannelsView(parent); };
    AddViewKinds::instance().add(kind);
}

AppPanel* createChannelsViewDocked(wxWindow* parent)
{
    return ChannelsViewDocked::instanceFor(parent);
}

} // namespace zel
