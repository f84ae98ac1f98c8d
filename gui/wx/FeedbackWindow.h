// Windows that show what a drag would do (drag frames, drop hints, dock sites), and the look-up of the window under
// a screen point that looks through them.
#pragma once

#include <wx/colour.h>
#include <wx/frame.h>

class wxDC;

namespace quor::gui::wx {

// A borderless floating window that never takes the focus. It is created hidden and shown without activation.
// Where the display composites windows it is translucent; elsewhere (Xvfb, plain X servers) it is shaped to an
// outline of its rectangle, so that what lies beneath stays visible.
class FeedbackWindow : public wxFrame {
public:
    // Alpha of the translucent look, 0..255.
    static constexpr unsigned char kAlpha = 96;
    // Width of the outline at 96 DPI.
    static constexpr int kOutlineWidth = 3;

    FeedbackWindow(wxWindow* parent, const wxColour& colour);
    ~FeedbackWindow() override;

    // Moves the window onto the screen rectangle and shows it without activating it.
    void showAt(const wxRect& screenRect);
    // True when the window is drawn translucent, false when it is an outline.
    bool isTranslucent() const { return m_translucent; }
    // Paints the window's content (the full rectangle in its colour) into any DC of the client size.
    void draw(wxDC& dc);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void applyLook();

    wxColour m_colour;
    bool m_translucent = false;
    wxSize m_shapedSize;
};

// Whether the window is a feedback window (the look-up below passes through such windows).
bool isFeedbackWindow(const wxWindow* window);

// The innermost shown window of ours under the screen point, or null over empty desktop space. Top-level windows
// are tried newest first; hidden windows and feedback windows are skipped, so a hint under the pointer never hides
// the window it stands for.
wxWindow* findWindowAtScreenPoint(const wxPoint& point);

} // namespace quor::gui::wx
