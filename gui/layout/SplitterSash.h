// The draggable bar between the two panes of a splitter, and the translucent hint that shows where the bar will
// land while it is dragged.
#pragma once

#include "core/objects/Signal.h"
#include "gui/wx/FeedbackWindow.h"
#include "gui/wx/Panel.h"

class wxMouseCaptureLostEvent;
class wxMouseEvent;

namespace quor::gui::wx {

// Shown over the sash's new place during a drag: black, translucent where the display can do it.
class SplitterHint : public FeedbackWindow {
public:
    explicit SplitterHint(wxWindow* sash);
};

class SplitterSash : public Panel {
public:
    explicit SplitterSash(wxWindow* parent);
    ~SplitterSash() override;

    // Non-zero: a vertical bar between panes side by side; zero: a horizontal bar between stacked panes.
    void setOrientation(int sideBySide);
    int sideBySide() const { return m_sideBySide; }
    // A 1-pixel outline instead of the plain background.
    void setDrawOutline(bool outline);
    bool drawsOutline() const { return m_drawOutline; }

    // The first pane's size: set by every layout and during a drag.
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    int startPosition() const { return m_startPosition; }
    // The drag hint, only while a drag runs.
    SplitterHint* hint() const { return m_hint; }
    // The screen rectangle the hint takes for the current position.
    wxRect hintRect() const;

    // Paints the sash into any DC of its client size.
    void drawSash(wxDC& dc);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // During a drag with the proposed position; receivers may correct it in place.
    Signal<int&> moved;
    // When a drag ends, by release or by a lost mouse capture.
    Signal<> released;

private:
    void onLeftDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void showHint();
    void destroyHint();

    int m_sideBySide = 0;
    bool m_drawOutline = false;
    SplitterHint* m_hint = nullptr;
    wxPoint m_pressPoint;
    int m_startPosition = 0;
    int m_position = 0;
};

} // namespace quor::gui::wx
