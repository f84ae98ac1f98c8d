// The main window's status bar: the status text, a progress gauge for long logger operations, the time and
// distance of the cursor in the main layer, the extent of the selection, the program's mode (quick or project) and
// the busy indicator of the background tasks.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"

#include <array>
#include <cstdint>

#include <wx/statusbr.h>

class AppProject;
class wxGauge;
class wxPaintEvent;
class wxSizeEvent;

namespace quor::gui::wx {
class Label;
}

namespace zel {
class LogFile;
}

class StatusBar : public wxStatusBar, public quor::GuardedObject {
public:
    static constexpr int kPaneCount = 8;
    // The panes: status text, gauge, selection duration, selection distance, cursor time, cursor distance, mode,
    // task indicator.
    enum Pane { Text = 0, Gauge, DeltaTime, DeltaDistance, CursorTime, CursorDistance, Mode, Tasks };

    // What the cursor panes show, as the project's log file model holds it.
    struct CursorState {
        // The distance unit's name (empty reads as "m"), and scale and offset from metres to it.
        quor::String unit;
        double distanceScale = 1.0;
        double distanceOffset = 0.0;
        // 0 time, 1 distance.
        int plotMode = 0;
        // The main layer's cursor: time in ns, distance in metres.
        int64_t cursorTime = 0;
        double cursorDistance = 0.0;
        // The first selection and the view, as time ranges (ns) and distance ranges (m): start and end.
        int64_t selectionTimeStart = 0, selectionTimeEnd = 0;
        int64_t viewTimeStart = 0, viewTimeEnd = 0;
        double selectionDistanceStart = 0.0, selectionDistanceEnd = 0.0;
        double viewDistanceStart = 0.0, viewDistanceEnd = 0.0;
        // The user setting "quick_mode/enabled".
        bool quickMode = false;
    };
    // The texts of the panes DeltaTime to Mode for the state (entries of other panes stay empty).
    static std::array<quor::String, kPaneCount> cursorPaneTexts(const CursorState& state);

    // Creates the bar (named "statusBar") on the main window; the window shows it through SetStatusBar. The mode
    // pane starts with the mode of the user setting "quick_mode/enabled".
    explicit StatusBar(wxWindow* parent);
    ~StatusBar() override;

    // The pane texts: "%0" with the time of day of the time (automatic decimals).
    static quor::String formatCursorTime(int64_t ns);
    // "ΔT %0" with the time of day of the duration truncated toward zero to whole milliseconds.
    static quor::String formatDeltaTime(int64_t ns);
    // "%0 [%1]": the distance with 1 decimal and the unit.
    static quor::String formatDistance(double distance, const quor::String& unit);
    // "ΔD %0 [%1]": the distance with 2 decimals up to 9 (also when it is not a number), 1 up to 99, else none.
    static quor::String formatDeltaDistance(double distance, const quor::String& unit);
    // "Quick Mode" or "Project Mode", translated.
    static quor::String modeText(bool quick);

    // Follows the project (null: none): the cursor data of its main layer's log, its view changes and its
    // selections refresh the cursor panes. The previous project's connections are removed.
    void setProject(AppProject* project);
    AppProject* project() const { return m_project.get(); }
    // The state the cursor panes show for the project.
    static CursorState cursorStateOf(AppProject& project);
    // Refreshes the panes DeltaTime to Mode from the project; nothing without one (the panes keep their texts).
    void updateCursorPanes();

    // Shows the state in the panes DeltaTime to Mode.
    void showCursorState(const CursorState& state);
    // Sets the mode pane.
    void showMode(bool quick);
    // Gauge at int(100 × fraction), shown while 0 ≤ fraction < 1, hidden otherwise.
    void setProgress(double fraction);
    void hideProgress();

    // The label of a text pane (Text, DeltaTime to Mode), else null.
    quor::gui::wx::Label* paneLabel(int pane) const;
    wxGauge* gauge() const { return m_gauge; }
    wxWindow* taskPane() const { return m_taskPane; }

    // Moves each pane's control into its field.
    void layoutPanes();
    // Draws the bar's background: the whole client area in the background colour.
    void draw(wxDC& dc);

protected:
    // Field 0's text also goes to the pane label, which is what shows it.
    void DoUpdateStatusText(int field) override;

private:
    void onCursorData(zel::LogFile* log);
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);

    quor::GuardedPtr<AppProject> m_project;
    std::array<wxWindow*, kPaneCount> m_controls{};
    wxGauge* m_gauge = nullptr;
    wxWindow* m_taskPane = nullptr;
};

// Sets field 0 of the main window's status bar to the text and repaints the bar at once; nothing without a main
// window with a status bar.
void setMainStatusText(const quor::String& text);
