// The window of a log view in which the lanes are drawn: it owns the ordered lanes, lays them out, paints them into
// a cached base bitmap with an overlay (legends, view box) and draws the cursor line from the cached picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/bitmap.h>

#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/Panel.h"
#include "units/colour/SmartColour.h"
#include "views/traces/LogLane.h"

class wxPaintEvent;
class wxSizeEvent;
class wxTimer;
class wxTimerEvent;

namespace quor::gui::wx {
class AnimTimer;
}

namespace zel {

class LogChannel;
class TracePanelHost;

class LogTracePanel : public quor::gui::wx::Panel {
public:
    // Width of the strip restored from the cached picture around an old cursor line.
    static constexpr int kCursorStrip = 3;
    // While plots stream in, lanes are drawn again at most this often; the picture with the last plot at once.
    static constexpr int kArrivalIntervalMs = 50;
    // A paint draws changed lanes for about this long and leaves the rest to the next paint.
    static constexpr int kLaneDrawBudgetMs = 8;

    // A child of the host's window with all keys delivered to it.
    LogTracePanel(TracePanelHost* host, int margin);
    ~LogTracePanel() override;

    TracePanelHost* host() const { return m_host; }

    // ---- lanes ----
    size_t laneCount() const { return m_lanes.size(); }
    // Null for an index out of range or a dead lane.
    LogLane* lane(size_t index) const;
    // Appends the lane, or a new one when it is null or dead.
    LogLane* addLane(LogLane* lane = nullptr);
    LogLane* insertLaneBefore(LogLane* lane);
    LogLane* insertLaneAfter(LogLane* lane);
    // Removes the lane; an empty list gets a new empty lane.
    void removeLane(LogLane* lane);
    void deleteLane(LogLane* lane) { removeLane(lane); }
    // Releases every lane without a new layout.
    void clearLanes();
    void removeAllLanes() { clearLanes(); }
    int laneIndex(const LogLane* lane) const;
    // Hit tests in client coordinates (null or -1 outside the client area).
    LogLane* laneAt(const wxPoint& point) const;
    int laneIndexAt(const wxPoint& point) const;
    int insertionIndexAt(const wxPoint& point) const;
    int splitterIndexAt(const wxPoint& point) const;
    // The legend entry under a screen point, else the first hovered one, else null.
    LogLegendEntry* legendEntryAt(const wxPoint& screenPoint);
    void channelNames(std::vector<quor::String>& names) const;
    bool usesChannel(const LogChannel* channel) const;

    // ---- drawing ----
    // Updates the plot requests, marks the base picture out of date and refreshes (only while shown).
    void redraw();
    // Repaints the base picture without a new layout (only while shown).
    void repaintCanvas();
    // Marks the overlay out of date and repaints, keeping the base picture.
    void refreshOverlay();
    void refreshLegends();
    void layout();
    void relayout() { layout(); }
    // Drops the cached pictures (used when the panel is hidden).
    void dropCache();
    void setMargin(int width);
    void setMarginSize(int width) { setMargin(width); }
    int margin() const { return m_margin; }
    int marginSize() const { return m_margin; }
    // The first lane's plot width, 0 without lanes.
    int plotWidth() const;
    int firstLaneWidth() const { return plotWidth(); }

    // ---- what the view forwards ----
    void refreshLayers();
    void layersChanged() { refreshLayers(); }
    void refreshChannelColours();
    void channelChanged(const LogChannel* channel);
    void renameChannel(const quor::String& oldName, const quor::String& newName);
    void channelRenamed(const quor::String& oldName, const quor::String& newName) { renameChannel(oldName, newName); }
    // New points arrived from the loader: collects them and refreshes the lanes whose plots changed, at once when
    // every plot is done or the last lane drawing is kArrivalIntervalMs old, else when it will be.
    void plotResultsArrived();
    bool allPlotsDone();

    // ---- cursor ----
    // Reads the host's cursor column; when it differs from the one drawn, refreshes the two 3-pixel columns of the
    // old and the new line, which the paint takes from the cached picture.
    void updateCursor();
    void setCursorPosition() { updateCursor(); }
    int cursorColumnDrawn() const { return m_cursorDrawn; }
    const std::vector<wxRect>& lastCursorRefresh() const { return m_cursorRefresh; }
    // The client rectangle of the strip that a cursor line at a plot column covers.
    wxRect cursorStrip(int column) const;

    // ---- flash ----
    void flashChannel(const quor::String& name);
    void stopFlash();
    double flashPhase() const;
    const quor::String& flashChannelName() const { return m_flashChannel; }
    void latchFlash(const quor::String& name);
    void clearLatchedFlash();
    const quor::String& latchedFlashChannel() const { return m_latchedFlash; }

    // The drop insertion index that the base picture shows as a highlighted gap (-1 none).
    void setDropInsertionIndex(int index);

    // ---- the pictures, for tests and for window capture ----
    // Brings the base and overlay pictures up to date and draws the composed picture with the cursor line.
    void render(wxDC& dc);
    // The base picture (lanes with their traces), after render or a paint.
    const wxBitmap& baseBitmap() const { return m_base; }
    const wxBitmap& composedBitmap() const { return m_composed; }
    bool isBaseDirty() const { return m_baseDirty; }
    // Whether a lane's plots changed since its pixels were drawn.
    bool hasStaleLanes() const;
    // Whether lanes wait for the arrival timer to be drawn again.
    bool arrivalsWaiting() const;
    // Paint events handled so far.
    int paintCount() const { return m_paintCount; }

    // ---- colours (preferences) ----
    const quor::gui::wx::SmartColour& backgroundColour() const { return m_colours[kBackground]; }
    const quor::gui::wx::SmartColour& textColour() const { return m_colours[kText]; }
    wxColour preferenceColour(int index) const;
    enum ColourIndex {
        kBackground,
        kText,
        kMinorGrid,
        kMajorGrid,
        kZeroGrid,
        kAxis,
        kLaneHighlight,
        kSeparatorLine,
        kViewBox,
        kCursor,
        kMarginBackground,
        kColourCount
    };

    // ---- signals ----
    // Posted to the GUI thread after lanes were added, inserted, removed or cleared.
    quor::Signal<>& lanesChanged() { return m_lanesChanged; }
    quor::Signal<LogLane*>& laneChanged() { return *m_laneChanged; }
    quor::Signal<LogTrace*>& traceChanged() { return *m_traceChanged; }

protected:
    void onPaint(wxPaintEvent& event) override;

private:
    void onSize(wxSizeEvent& event);
    void updatePlotRequests();
    void afterLaneListChange(bool viewChanged);
    // Draws the part band of the base picture into bitmap, whose top-left corner is the band's: the background, then
    // every lane's DC part, pixels and foreground (those near the band for the DC parts, in it for the rest).
    void drawBand(wxBitmap& bitmap, const wxRect& band);
    // The overlay over the composed picture, within clip.
    void drawOverlay(wxBitmap& bitmap, const wxRect& clip);
    // The bands of the picture (full width) of the lanes whose plots changed, one per lane or one per run of
    // neighbouring lanes (merge).
    void staleBands(std::vector<wxRect>& out, bool merge = false) const;
    void refreshStaleLanes();
    void onArrivalTimer(wxTimerEvent& event);
    // Brings the pictures up to date; budgeted, changed lanes are drawn for kLaneDrawBudgetMs at most (at least
    // one), else all of them.
    void ensurePictures(bool budgeted);
    void drawCursorLine(wxDC& dc);
    void postLanesChanged();
    void onFlashTick();

    TracePanelHost* m_host;
    std::vector<LogLanePtr> m_lanes;
    int m_margin = 0;
    wxBitmap m_base;
    wxBitmap m_composed;
    // The bands of changed lanes are drawn here and copied into the base picture: attaching pixels to a GTK bitmap
    // converts all of it, so the large base picture is never attached for a few lanes.
    wxBitmap m_bandScratch;
    // The bands the last picture update drew (the paint refreshes those outside its region).
    std::vector<wxRect> m_drawnBands;
    // The last budgeted update left changed lanes undrawn.
    bool m_lanesLeft = false;
    std::unique_ptr<wxTimer> m_arrivalTimer;
    std::chrono::steady_clock::time_point m_lastLaneDraw;
    int m_paintCount = 0;
    bool m_baseDirty = true;
    bool m_overlayDirty = true;
    int m_cursorDrawn = -1;
    int m_dropInsertion = -1;
    std::vector<quor::gui::wx::SmartColour> m_colours;
    quor::String m_flashChannel;
    quor::String m_latchedFlash;
    std::chrono::steady_clock::time_point m_flashStart;
    bool m_flashing = false;
    quor::RefCountedGuardedPtr<quor::gui::wx::AnimTimer> m_animTimer;
    quor::SignalConnection m_flashConnection;
    // The rectangles the last cursor move refreshed (for tests).
    std::vector<wxRect> m_cursorRefresh;
    quor::Signal<> m_lanesChanged;
    std::shared_ptr<quor::Signal<LogLane*>> m_laneChanged;
    std::shared_ptr<quor::Signal<LogTrace*>> m_traceChanged;
};

} // namespace zel
