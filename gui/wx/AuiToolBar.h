// The system's toolbars: the toolkit's dockable toolbar painting through one shared buffer (disabled tools as faded
// copies of their pictures), and the art that draws its background, buttons and drop-down arrows in the colours of
// the theme.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/colour.h>

class wxPaintEvent;

namespace quor::gui::wx {

class AuiToolbarArt : public wxAuiGenericToolBarArt {
public:
    AuiToolbarArt();
    AuiToolbarArt(const AuiToolbarArt& other) = default;
    AuiToolbarArt& operator=(const AuiToolbarArt&) = delete;

    wxAuiToolBarArt* Clone() override;
    void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    void DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void UpdateColoursFromSystem() override;

    // Checked tools: the window colour moved 60 % toward the highlight. Highlight: the window colour moved 20 %
    // toward the window text.
    void setColours();
    // The background of a tool in its state.
    wxColour stateColour(const wxAuiToolBarItem& item) const;

    const wxColour& fillColour() const { return m_fillColour; }
    const wxColour& highlightColour() const { return m_highlightColour; }
    // The icon percent the drop-down arrows were last made for, 0 before the first.
    int arrowScale() const { return m_arrowScale; }

private:
    void makeDropDownBitmaps(wxWindow* window);
    void drawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect);
    void drawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect);

    int m_arrowScale = 0;
    wxColour m_fillColour;
};

class AuiToolBar : public wxAuiToolBar {
public:
    AuiToolBar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxAUI_TB_DEFAULT_STYLE);
    ~AuiToolBar() override;

    // Paints the toolbar (background, gripper, the tools that fit, overflow button) into any DC of the client size.
    void draw(wxDC& dc);

private:
    void onPaint(wxPaintEvent& event);
    // The tool as the art is to draw it: a disabled tool shows the faded copy of its picture (kept in faded).
    const wxAuiToolBarItem& shownTool(const wxAuiToolBarItem& item, wxAuiToolBarItem& faded);
};

} // namespace quor::gui::wx
