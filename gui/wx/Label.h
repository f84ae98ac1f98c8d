// The static text of the whole system: a generic static text (it gets paint events on GTK) that keeps its full
// text, paints itself in the dark theme, as a divider or when asked to, can wrap to its width and then has the
// layout around it redone once, after the event, and can render through a cached bitmap.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/text/String.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/generic/stattextg.h>

class wxDC;
class wxPaintEvent;

namespace quor::gui::wx {

// The event by which a label asks, asynchronously, for the layout around it to be redone.
class UpdateLayoutEvent : public wxEvent {
public:
    UpdateLayoutEvent();
    wxEvent* Clone() const override { return new UpdateLayoutEvent(*this); }
};

wxDECLARE_EVENT(EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

class Label : public wxGenericStaticText, public quor::GuardedObject {
public:
    Label(wxWindow* parent, const String& text, long style = 0, wxWindowID id = wxID_ANY);
    ~Label() override;

    void SetLabel(const wxString& text) override;
    bool Enable(bool enable = true) override;

    // Wrap the text to the label's width at every resize.
    void setWrap(bool wrap) { m_wrap = wrap; }
    // The label always paints itself.
    void setOwnerDraw() { m_ownerDraw = true; }
    // Renders the text into a bitmap that is redrawn only when the text or the size changed.
    void enableCache();
    // Replaces the alignment bits (wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT, wxALIGN_CENTRE_VERTICAL).
    void setAlignment(long alignment);
    void clearNoAutoResize();
    // Queues one UpdateLayoutEvent unless one is queued already.
    void postUpdateLayout();

    // The text as the program set it, before wrapping inserted line breaks.
    const String& fullText() const { return m_fullText; }
    bool isLayoutPending() const { return m_layoutPending; }
    bool isDivider() const { return m_divider; }
    // Whether the label paints itself now (dark theme, divider or owner drawing) rather than the base control.
    bool paintsItself() const;
    // The label's own drawing into any DC of its client size: text in the foreground colour (grey text when
    // disabled) and the divider line.
    void draw(wxDC& dc);

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void setDivider() { m_divider = true; }

private:
    void onPaint(wxPaintEvent& event);
    void onUpdateLayout(UpdateLayoutEvent& event);
    void drawText(wxDC& dc, const wxColour& colour, int width, int height);
    void drawDivider(wxDC& dc, int width, int height);

    bool m_wrap = false;
    bool m_inWrap = false;
    bool m_layoutPending = false;
    String m_fullText;
    bool m_ownerDraw = false;
    bool m_cacheDirty = true;
    std::unique_ptr<wxBitmap> m_cache;
    bool m_divider = false;
};

// A label that draws a horizontal line to the right of its text: the title line of a group of settings, or with
// an empty text a plain separator.
class LabelDivider : public Label {
public:
    LabelDivider(wxWindow* parent, const String& text);
};

} // namespace quor::gui::wx
