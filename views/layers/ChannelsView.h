// The channels view: the channels of all layers with their values at the cursor, one value column per layer, above
// them the cursor-detail rows; a search field hides rows, a one-row header sorts and switches differences, the
// selected channel becomes the project's, and selected names drag out into other views.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/models/ModelProxyHide.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/threads/EventHandlerList.h"
#include "dock/AppPanel.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/grid/GridHeader.h"
#include "gui/grid/GridKbdFindController.h"
#include "gui/grid/ModelSearchUI.h"
#include "gui/wx/IDragHandler.h"
#include "logdata/source/LogFileEvents.h"
#include "units/colour/SmartColour.h"
#include "views/layers/ChannelViewModel.h"
#include "views/layers/LogContextEvents.h"

#include <wx/weakref.h>

class DragFrame;
class wxBoxSizer;
class wxKeyEvent;

namespace quor::gui::wx {
class ModelGrid;
class NameListClipboardData;
} // namespace quor::gui::wx

namespace zel {

class ChannelsView;
class ChannelViewCellRenderer;
class LogContext;

// The one-row column header of the channels view: the sort icon over the names, the layer icons and names over the
// values (with "Δ " on columns that show differences), clicks reported by column.
class ChannelsViewHeader : public quor::gui::wx::AbstractGrid {
public:
    ChannelsViewHeader(quor::gui::wx::AbstractGrid* list, ChannelsView* view);
    ~ChannelsViewHeader() override;

    quor::String cellText(int row, int column) const override;
    quor::String cellToolTip(int row, int column) const override;
    void drawCell(quor::gui::wx::GridCellContext& context, wxDC& dc, const wxRect& rect) override;
    void onCellClick(quor::gui::wx::GridCellEvent& event) override;
    void onColumnResize(int column) override;

    // The list's horizontal scroll position in pixels; the header scrolls with it.
    void setScrollOffset(int offset);
    int scrollOffset() const { return m_scrollOffset; }
    // The name of the icon drawn in the first cell for the view's sort mode.
    quor::String sortIconName() const;
    // The column count follows the view's model.
    void followModel();

    quor::Signal<int> columnClicked;

private:
    ChannelsView* m_view;
    quor::gui::wx::AbstractGrid* m_list;
    quor::gui::wx::SmartColour m_background;
    quor::gui::wx::SmartColour m_line;
    quor::gui::wx::SmartColour m_text;
    quor::gui::wx::SmartColour m_hoverText;
    quor::gui::wx::SmartColour m_hoverBackground;
    int m_scrollOffset = 0;
};

// The column header that the list grid drives: its window is the header grid above.
class ChannelsViewHeaderAdapter : public quor::gui::wx::GridHeader {
public:
    explicit ChannelsViewHeaderAdapter(ChannelsViewHeader* header);
    ~ChannelsViewHeaderAdapter() override;

    wxWindow* window() override;
    void setModel(quor::Model*) override {}
    int orientation() const override { return 4; }
    wxSize size() const override;
    int count() const override;
    void setSectionSize(int index, float size) override;
    void setUniformSize(float size) override;
    void setRect(const wxRect& rect) override;
    void scrollTo(int position) override;
    void setAlignment(int, int) override {}

private:
    wxWeakRef<ChannelsViewHeader> m_header;
};

class ChannelsView : public AppPanel,
                     public quor::gui::wx::IDragSource,
                     public quor::gui::wx::IDragHandler,
                     public quor::EventHandler<events::BaseUnitsChanged>,
                     public quor::EventHandler<events::ContextDestroyed> {
public:
    explicit ChannelsView(wxWindow* parent);
    ~ChannelsView() override;

    // ---- the view base ----
    void defineProperties(quor::PropertyModel& model) override;
    void setProject(AppProject* project) override;
    void serialize(quor::Archive& archive) override;
    void initDockedWindow(DockComponent* window, DockedWindowInfo* info) override;
    void addContextMenuItems(quor::gui::wx::MenuPopup& menu, int style, wxContextMenuEvent* event) override;
    void configure() override;

    // Binds the view to a log context (null unbinds): the model follows the context's channels model, and the view
    // hears the context's events while bound.
    void setLogContext(LogContext* context);
    // Units texts changed: every text is asked again.
    void handle(const events::BaseUnitsChanged& event) override;
    // The context goes away: the view unbinds before its channels model is gone.
    void handle(const events::ContextDestroyed& event) override;
    LogContext* logContext() const { return m_context; }

    // ---- options (a change marks the project modified) ----
    bool showSearchFilter() const { return m_showSearchFilter; }
    void setShowSearchFilter(bool on);
    bool showLimits() const { return m_showLimits; }
    void setShowLimits(bool on);
    bool showRawValues() const { return m_model.showRawValues(); }
    void setShowRawValues(bool on);
    bool showRawHex() const { return m_model.showRawHex(); }
    void setShowRawHex(bool on);
    bool showCursorDetails() const { return m_model.showCursorDetails(); }
    void setShowCursorDetails(bool on);
    bool showDetail(int kind) const { return m_model.showDetail(kind); }
    void setShowDetail(int kind, bool on);
    uint32_t maxLayerColumns() const { return m_model.maxLayerColumns(); }
    void setMaxLayerColumns(uint32_t count);
    int timePrecision() const { return m_model.timePrecision(); }
    void setTimePrecision(int digits);
    int distancePrecision() const { return m_model.distancePrecision(); }
    void setDistancePrecision(int digits);
    int sortMode() const { return m_model.sort(); }
    void setSortMode(int mode);
    bool showAllChannels() const { return m_model.showAll(); }
    void setShowAllChannels(bool on);
    const std::vector<ChannelName>& channels() const { return m_model.channels(); }
    void setChannels(const std::vector<ChannelName>& channels);

    // ---- rows and cells ----
    // Column 0 cycles the sort mode; a layer column switches differences to that layer on and off.
    void onHeaderColumnClicked(int column);
    // Fills the text and colours of the cell being drawn and gives its model index.
    void prepareCell(quor::ModelIndex& index, quor::gui::wx::GridCellContext& context);
    ChannelName currentChannelName() const;
    // The names of the selected channel rows, in selection order.
    void selectedChannelNames(std::vector<ChannelName>& names) const;
    // The model rows of the selection, in selection order, each once.
    std::vector<int> selectedRows() const;
    void showChannelProperties();

    // ---- menu commands ----
    void newAdjustmentChannel();
    void newZeroOffsetChannel();
    void removeAdjustmentChannel();
    void addBarView();
    void addBitView();
    void addNumberView();
    void addStatusLight();
    void addTacho();
    void addHistogram();
    void addFftView();
    // The unique name of a channel derived from base: base.suffix, then base.suffix.001 to .999 while taken, then
    // larger numbers; taken tells whether a name is in use.
    static quor::String uniqueChannelName(const quor::String& base, const quor::String& suffix,
                                          const std::function<bool(const quor::String&)>& taken);
    // The value the zero-offset item shows for a negated cursor value: below 1 in magnitude, rounded to three
    // significant digits.
    static double roundedZeroOffset(double negated);
    // The negated value of the channel at the main layer's cursor time; NaN when there is none.
    double zeroOffsetAtCursor(const quor::String& name) const;

    // ---- drag ----
    wxDataObject* dataObject() override;
    void dragFinished(bool notDropped) override;
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    bool onDrop(bool cancelled, const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;
    // The picture of the dragged names: one selected row per row of the bitmap.
    wxBitmap createDragImage();
    DragFrame* dragFrame() const { return m_dragFrame.get(); }
    quor::gui::wx::NameListClipboardData* dragData() const { return m_dragData.get(); }

    // ---- parts ----
    ChannelViewModel& model() { return m_model; }
    const ChannelViewModel& model() const { return m_model; }
    quor::ModelProxyHide& searchProxy() { return m_searchProxy; }
    quor::gui::wx::ModelSearchUI& searchUI() { return m_searchUI; }
    quor::gui::wx::ModelGrid* grid() const { return m_grid; }
    ChannelsViewHeader* header() const { return m_header; }
    const quor::gui::wx::SmartColour& alarmBackground() const { return m_alarmBackground; }
    // The list's column widths at 96 DPI as the workspace keeps them.
    const std::vector<int>& columnWidths() const { return m_columnWidths; }
    // The cursor id the running drag shows (0 outside a drag).
    int dragCursor() const { return m_dragCursor; }

private:
    void markModified();
    void refreshGrid();
    void optionChanged(bool notify, bool refresh);
    // Makes the row's channel the project's selected channel; pressed: even when it was the last one selected.
    void selectChannelOfRow(int row, bool pressed);
    void applyColumnWidths();
    void onListColumnResized(int column, int width);
    void onKeyDown(wxKeyEvent& event);
    void startDrag(quor::gui::wx::GridCellEvent& event);
    void addGaugeView(const wchar_t* feature);
    void standIn(const wchar_t* feature);
    void serializeColumns(quor::Archive& archive);

    quor::ModelProxyHide m_searchProxy;
    quor::gui::wx::ModelSearchUI m_searchUI;
    ChannelViewModel m_model;
    quor::RCPtr<ChannelViewCellRenderer> m_cellRenderer;
    quor::gui::wx::SmartColour m_alarmBackground;
    quor::gui::wx::SmartColour m_gridBackground;
    quor::gui::wx::SmartColour m_gridBackground2;
    quor::gui::wx::SmartColour m_gridLine;
    quor::gui::wx::SmartColour m_gridText;
    wxWeakRef<DragFrame> m_dragFrame;
    std::unique_ptr<quor::gui::wx::NameListClipboardData> m_dragData;
    bool m_showLimits = true;
    bool m_showSearchFilter = true;
    quor::gui::wx::GridKbdFindController m_findController;
    wxBoxSizer* m_searchField = nullptr;
    quor::gui::wx::ModelGrid* m_grid = nullptr;
    ChannelsViewHeader* m_header = nullptr;
    LogContext* m_context = nullptr;
    // The column widths at 96 DPI that the workspace keeps; later columns are 80 pixels wide.
    std::vector<int> m_columnWidths;
    bool m_applyingWidths = false;
    quor::String m_lastSelected;
    // The cursor the drag shows: wxCURSOR_HAND over a window that takes the names, else wxCURSOR_NO_ENTRY.
    int m_dragCursor = 0;
};

// The channels view as the single docked panel of the main window.
class ChannelsViewDocked : public ChannelsView {
public:
    explicit ChannelsViewDocked(wxWindow* parent);
    ~ChannelsViewDocked() override;

    // The one instance while it lives.
    static ChannelsViewDocked* instance();
    // The one instance moved under parent, or a new one there.
    static ChannelsViewDocked* instanceFor(wxWindow* parent);
};

// Registers the workspace classes "ChannelsView" and "ChannelsViewDocked" and the work page's "Channel List" entry.
void registerChannelsViewClasses();
// The docked view's factory for the main window's "&Channels" command.
AppPanel* createChannelsViewDocked(wxWindow* parent);

} // namespace zel
