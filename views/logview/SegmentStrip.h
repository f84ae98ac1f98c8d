// The strip of laps (and track segments) of the main log over the axis of a ruler: one labelled box per lap that
// overlaps the strip's range; clicks, double clicks and the menu of a box zoom to it, select it or make its lap the
// main layer, and the edges of the view-range box resize the view range.
#pragma once

#include <memory>
#include <vector>

#include <wx/gdicmn.h>

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogFileEvents.h"
#include "units/colour/SmartColour.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogTypes.h"
#include "views/logview/Ruler.h"

class wxDC;
class wxMouseEvent;
class wxContextMenuEvent;

namespace quor::gui::wx {
class MenuPopup;
class SettingsChangedEvent;
} // namespace quor::gui::wx

namespace zel {

class LogContext;

class SegmentStrip : public RulerBase,
                     public quor::EventHandler<events::SelectionTime>,
                     public quor::EventHandler<events::SelectionDistance>,
                     public quor::EventHandler<events::ViewTime>,
                     public quor::EventHandler<events::ViewDistance>,
                     public quor::EventHandler<events::MarkersChanged>,
                     public quor::EventHandler<events::LayersChanged>,
                     public quor::EventHandler<events::CursorData>,
                     public quor::EventHandler<events::TrackChanged>,
                     public quor::EventHandler<events::ContextDestroyed> {
public:
    // Bits of the constructor's flags.
    enum Flags {
        ShowLaps = 1,
        ShowSegments = 2,
        // A single left click goes to the ruler base (click signal and drag) instead of selecting the box's range.
        PassClick = 4,
        ShowCursor = 8,
        ShowSelection = 16,
        ShowViewRange = 32,
    };

    // One box of a row.
    struct Item {
        int x0 = 0;
        int x1 = 0;
        quor::String label;
        quor::String shortLabel;
        RangeVariant range = TimeRange{};
        // The lap of a lap box; -1 for a segment box.
        int lapIndex = -1;
        // One of the strip's corner colours, or null (lap boxes and straight segments).
        quor::gui::wx::SmartColour* colour = nullptr;
    };

    SegmentStrip(wxWindow* parent, int flags);
    ~SegmentStrip() override;

    // Leaves the previous context's subscribers, rebuilds, and subscribes to the new one (null: none).
    void setLogContext(LogContext* context);
    LogContext* logContext() const { return m_context; }

    // Each sets or clears its row and recomputes the minimum size; the owner lays its window out afterwards.
    void setShowLaps(bool show);
    void setShowSegments(bool show);
    // Width 1, height rows × (T + T / 6) with T the default text height.
    void updateMinSize();
    int flags() const { return m_flags; }

    // Emitted with the range of a box on a single click (without PassClick) and on a double click.
    quor::Signal<RangeVariant&> rangeSelected;
    // Emitted with the lap index after rangeSelected on a double click of a lap box.
    quor::Signal<int> lapActivated;

    // The rows as the last rebuild left them.
    const std::vector<Item>& laps() const { return m_laps; }
    const std::vector<Item>& segments() const { return m_segments; }
    int hoverRow() const { return m_hoverRow; }
    int hoverIndex() const { return m_hoverIndex; }
    int mainLap() const { return m_mainLap; }
    // The view-range box of the last paint; empty when none was drawn.
    const wxRect& viewBox() const { return m_viewBox; }
    // -1 none, 0 the left, 1 the right edge of the view-range box under the mouse.
    int dragEdge() const { return m_dragEdge; }
    bool isRebuildNeeded() const { return m_rebuildNeeded; }

    // Builds the rows from the main log's lap table and the strip's range.
    void rebuild();
    // Index of the box of the row under client x; -1 outside the plotting area or between boxes.
    int hitTest(const std::vector<Item>& row, int x) const;
    // The box of a range of the strip's kind clipped to the strip's range, full height; empty otherwise.
    wxRect rangeRect(const RangeVariant& range) const;
    // The hovered box's menu ("Set as Main Layer", "Zoom", "Select"); null when no box of the rows is hovered.
    std::unique_ptr<quor::gui::wx::MenuPopup> buildContextMenu();

    // The text a box shows in a visible width of t pixels with the DC's font: its label when the label's width + 4 < t,
    // else its short label when that width + 4 <= t, else nothing.
    static quor::String fittedLabel(wxDC& dc, const Item& item, int t);
    // The first character and the first run of digits after it: "Lap 12" gives "L12", "Out" gives "O".
    static quor::String shortLabelOf(const quor::String& label);

    // RulerBase
    void paint(wxDC& dc) override;
    void recompute() override;

    // IDragHandler: a drag on an edge of the view-range box resizes the view range; other drags are the ruler's.
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;

    void handle(const events::SelectionTime& event) override;
    void handle(const events::SelectionDistance& event) override;
    void handle(const events::ViewTime& event) override;
    void handle(const events::ViewDistance& event) override;
    void handle(const events::MarkersChanged& event) override;
    void handle(const events::LayersChanged& event) override;
    void handle(const events::CursorData& event) override;
    void handle(const events::TrackChanged& event) override;
    // The context is going away: the strip forgets it and shows empty rows.
    void handle(const events::ContextDestroyed& event) override;

    // Mouse input as the window's handlers receive it (tests send events through here too).
    void onMouseMotion(wxMouseEvent& event);
    void onMouseLeave(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);

private:
    void onContextMenu(wxContextMenuEvent& event);
    void onSettingsChanged(quor::gui::wx::SettingsChangedEvent& event);
    // Marks the canvas dirty and refreshes, without a rebuild.
    void repaint();
    // The hovered box of the current rows, or null.
    const Item* hoveredItem() const;
    void moveViewEdge(const wxPoint& client);
    void repaintIfKind(int kind);

    // pass 0 fills, pass 1 labels.
    void drawRows(wxDC& dc, int pass, const wxColour& frame, const wxColour& background);
    void drawItems(wxDC& dc, const std::vector<Item>& row, bool lapsRow, int top, int boxHeight, int lineLength,
                   int hovered, int pass, const wxColour& frame, const wxColour& background);
    void drawSelection(wxDC& dc);

    LogContext* m_context = nullptr;
    std::vector<Item> m_laps;
    std::vector<Item> m_segments;
    bool m_rebuildNeeded = true;
    int m_flags = 0;
    quor::String m_labelText;
    int m_hoverRow = -1;
    int m_hoverIndex = -1;
    int m_mainLap = -1;
    quor::gui::wx::SmartColour m_leftCornerColour;
    quor::gui::wx::SmartColour m_rightCornerColour;
    quor::gui::wx::SmartColour m_cursorColour;
    quor::gui::wx::SmartColour m_highlightColour;
    wxRect m_viewBox;
    int m_dragEdge = -1;
};

} // namespace zel
