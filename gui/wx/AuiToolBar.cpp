#include "gui/wx/AuiToolBar.h"

#include "core/gui/Icon.h"
#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/IconVariants.h"
#include "units/colour/SmartColour.h"

#include <wx/aui/framemanager.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

// The kinds the toolkit's toolbar gives its control and label items, after its public kinds.
constexpr int kControlItem = wxITEM_MAX;
constexpr int kLabelItem = wxITEM_MAX + 1;

// A small downward triangle in a 16 by 16 box.
constexpr char kDropDownArrowPath[] = "m 5,7 3,3 3,-3 z";

// from + (to - from) × fraction, per channel.
wxColour moveToward(const wxColour& from, const wxColour& to, double fraction)
{
    auto channel = [fraction](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(a + (b - a) * fraction);
    };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()), channel(from.Blue(), to.Blue()));
}

wxColour windowColour()
{
    return builtinColour(wxSYS_COLOUR_BTNFACE);
}

// Keeps the art's highlight colour and restores it when the drawing of one tool ends.
class HighlightScope {
public:
    HighlightScope(wxColour& highlight, const wxColour& colour) : m_highlight(highlight), m_kept(highlight)
    {
        m_highlight = colour;
    }
    ~HighlightScope() { m_highlight = m_kept; }
    HighlightScope(const HighlightScope&) = delete;
    HighlightScope& operator=(const HighlightScope&) = delete;

private:
    wxColour& m_highlight;
    wxColour m_kept;
};

// Where the bitmap and the label of a tool go.
struct ToolLayout {
    wxPoint bitmap;
    wxPoint text;
};

// The picture of a tool: its bitmap for the window, or for a disabled tool the faded copy of it, so that the
// picture stays recognisable (a grey silhouette of a filled glyph would be a plain square).
wxBitmap toolBitmap(const wxAuiToolBarItem& item, wxWindow* window, bool disabled)
{
    const wxBitmap bitmap = item.GetBitmapFor(window);
    return disabled ? fadeBitmap(bitmap) : bitmap;
}

ToolLayout layoutTool(wxWindow* window, int orientation, const wxRect& r, const wxSize& bitmapSize, int textWidth,
                      int textHeight)
{
    ToolLayout layout;
    if (orientation == wxAUI_TBTOOL_TEXT_BOTTOM) {
        layout.bitmap =
            wxPoint(r.x + r.width / 2 - bitmapSize.x / 2, r.y + (r.height - textHeight) / 2 - bitmapSize.y / 2);
        layout.text = wxPoint(r.x + r.width / 2 - textWidth / 2 + 1, r.y + r.height - textHeight - 1);
    } else {
        layout.bitmap = wxPoint(r.x + window->FromDIP(3), r.y + r.height / 2 - bitmapSize.y / 2);
        layout.text = wxPoint(layout.bitmap.x + window->FromDIP(3) + bitmapSize.x, r.y + r.height / 2 - textHeight / 2);
    }
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// AuiToolbarArt

AuiToolbarArt::AuiToolbarArt()
{
    setColours();
}

wxAuiToolBarArt* AuiToolbarArt::Clone()
{
    return new AuiToolbarArt(*this);
}

void AuiToolbarArt::setColours()
{
    const wxColour face = windowColour();
    m_fillColour = moveToward(face, builtinColour(wxSYS_COLOUR_HIGHLIGHT), 0.6);
    m_highlightColour = moveToward(face, builtinColour(wxSYS_COLOUR_BTNTEXT), 0.2);
    // The generic art's own background follows the window colour of the theme, not GTK's.
    m_baseColour = face;
}

void AuiToolbarArt::UpdateColoursFromSystem()
{
    wxAuiGenericToolBarArt::UpdateColoursFromSystem();
    setColours();
    m_arrowScale = 0;
}

void AuiToolbarArt::DrawPlainBackground(wxDC& dc, wxWindow* /*window*/, const wxRect& rect)
{
    dc.SetBrush(wxBrush(windowColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
}

wxColour AuiToolbarArt::stateColour(const wxAuiToolBarItem& item) const
{
    const int state = item.GetState();
    if (state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_DISABLED))
        return m_highlightColour;
    const bool checked = (state & wxAUI_BUTTON_STATE_CHECKED) != 0;
    const bool hovered = (state & wxAUI_BUTTON_STATE_HOVER) != 0 || item.IsSticky();
    if (hovered && checked)
        return moveToward(moveToward(m_highlightColour, m_fillColour, 0.7), windowColour(), 0.2);
    if (hovered)
        return m_highlightColour;
    if (checked)
        return m_fillColour;
    return m_highlightColour;
}

void AuiToolbarArt::DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    HighlightScope scope(m_highlightColour, stateColour(item));
    drawButton(dc, window, item, rect);
}

void AuiToolbarArt::DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    if (static_cast<int>(IconScalePercent(window)) != m_arrowScale)
        makeDropDownBitmaps(window);
    HighlightScope scope(m_highlightColour, stateColour(item));
    drawDropDownButton(dc, window, item, rect);
}

void AuiToolbarArt::makeDropDownBitmaps(wxWindow* window)
{
    m_arrowScale = static_cast<int>(IconScalePercent(window));
    const double contentScale = IconContentScale(window);
    auto arrow = [&](int colourIndex) {
        const Icon icon = Icon::fromSvgPath(kDropDownArrowPath, builtinColour(colourIndex));
        if (!icon.source())
            return wxBitmapBundle();
        wxBitmap bitmap = icon.source()->scaled(m_arrowScale);
        if (!bitmap.IsOk())
            return wxBitmapBundle();
        bitmap.SetScaleFactor(contentScale);
        return wxBitmapBundle(bitmap);
    };
    m_buttonDropDownBmp = arrow(wxSYS_COLOUR_BTNTEXT);
    m_disabledButtonDropDownBmp = arrow(wxSYS_COLOUR_GRAYTEXT);
}

void AuiToolbarArt::drawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const bool showText = (m_flags & wxAUI_TB_TEXT) != 0;
    int textWidth = 0;
    int textHeight = 0;
    if (showText) {
        dc.SetFont(m_font);
        int unused = 0;
        dc.GetTextExtent(L"ABCDHgj", &unused, &textHeight);
        dc.GetTextExtent(item.GetLabel(), &textWidth, &unused);
    }
    const int state = item.GetState();
    const bool disabled = (state & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmap bitmap = toolBitmap(item, window, disabled);
    const wxSize bitmapSize = bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize(0, 0);
    const ToolLayout layout = layoutTool(window, m_textOrientation, rect, bitmapSize, textWidth, textHeight);

    dc.SetPen(wxPen(windowColour(), 1));
    const bool marked =
        (state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED)) != 0 ||
        item.IsSticky();
    if (!disabled && marked) {
        dc.SetBrush(wxBrush(m_highlightColour));
        dc.DrawRectangle(rect);
    }
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, layout.bitmap, true);
    dc.SetTextForeground(wxSystemSettings::GetColour(disabled ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_BTNTEXT));
    if (showText && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), layout.text);
}

void AuiToolbarArt::drawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const int dropDownSize = window->FromDIP(GetElementSize(wxAUI_TBART_DROPDOWN_SIZE));
    const wxRect buttonRect(rect.x, rect.y, rect.width - dropDownSize, rect.height);
    const wxRect arrowRect(rect.x + rect.width - dropDownSize - 1, rect.y, dropDownSize + 1, rect.height);

    const bool showText = (m_flags & wxAUI_TB_TEXT) != 0;
    int textWidth = 0;
    int textHeight = 0;
    if (showText) {
        dc.SetFont(m_font);
        int unused = 0;
        dc.GetTextExtent(L"ABCDHgj", &unused, &textHeight);
        dc.GetTextExtent(item.GetLabel(), &textWidth, &unused);
    }
    const wxSize arrowSize =
        m_buttonDropDownBmp.IsOk() ? m_buttonDropDownBmp.GetPreferredLogicalSizeFor(window) : wxSize(0, 0);
    const wxPoint arrowPosition(arrowRect.x + arrowRect.width / 2 - arrowSize.x / 2,
                                arrowRect.y + arrowRect.height / 2 - arrowSize.y / 2);

    const int state = item.GetState();
    const bool disabled = (state & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmap bitmap = toolBitmap(item, window, disabled);
    const wxSize bitmapSize = bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize(0, 0);
    const ToolLayout layout =
        layoutTool(window, m_textOrientation, m_textOrientation == wxAUI_TBTOOL_TEXT_BOTTOM ? buttonRect : rect,
                   bitmapSize, textWidth, textHeight);

    dc.SetPen(wxPen(windowColour(), 1));
    const bool marked =
        (state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED)) != 0 ||
        item.IsSticky();
    if (marked) {
        dc.SetBrush(wxBrush(m_highlightColour));
        dc.DrawRectangle(buttonRect);
        dc.DrawRectangle(arrowRect);
    }
    if (!bitmap.IsOk())
        return;
    dc.DrawBitmap(bitmap, layout.bitmap, true);
    const wxBitmapBundle& arrow = disabled ? m_disabledButtonDropDownBmp : m_buttonDropDownBmp;
    if (arrow.IsOk())
        dc.DrawBitmap(arrow.GetBitmapFor(window), arrowPosition, true);
    dc.SetTextForeground(wxSystemSettings::GetColour(disabled ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_BTNTEXT));
    if (showText && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), layout.text);
}

// ---------------------------------------------------------------------------------------------------------------
// AuiToolBar

AuiToolBar::AuiToolBar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxAuiToolBar(parent, id, position, size, style)
{
    Bind(wxEVT_PAINT, &AuiToolBar::onPaint, this);
}

AuiToolBar::~AuiToolBar() = default;

void AuiToolBar::onPaint(wxPaintEvent& /*event*/)
{
    // One buffer for every toolbar: repaints after each action update neither flicker nor allocate.
    static wxBitmap s_buffer;
    BufferedPaintDC dc(s_buffer, this);
    callAtBoundary([&] { draw(dc); });
}

const wxAuiToolBarItem& AuiToolBar::shownTool(const wxAuiToolBarItem& item, wxAuiToolBarItem& faded)
{
    // The system's art fades the picture itself; another art is handed a copy of the tool whose disabled picture
    // is the faded one, whatever disabled picture the tool was given.
    if (!(item.GetState() & wxAUI_BUTTON_STATE_DISABLED) || dynamic_cast<AuiToolbarArt*>(m_art))
        return item;
    faded = item;
    const wxBitmap picture = fadeBitmap(item.GetBitmapFor(this));
    faded.SetDisabledBitmap(picture.IsOk() ? wxBitmapBundle(picture) : wxBitmapBundle());
    return faded;
}

void AuiToolBar::draw(wxDC& dc)
{
    dc.SetFont(GetFont());
    const wxSize client = GetClientSize();
    const wxRect clientRect(0, 0, client.x, client.y);
    const bool horizontal = m_orientation == wxHORIZONTAL;

    if (HasFlag(wxAUI_TB_PLAIN_BACKGROUND))
        m_art->DrawPlainBackground(dc, this, clientRect);
    else
        m_art->DrawBackground(dc, this, clientRect);

    const int gripperSize = FromDIP(m_art->GetElementSize(wxAUI_TBART_GRIPPER_SIZE));
    if (gripperSize > 0 && m_gripperSizerItem) {
        wxRect gripper = m_gripperSizerItem->GetRect();
        if (horizontal)
            gripper.width = gripperSize;
        else
            gripper.height = gripperSize;
        m_art->DrawGripper(dc, this, gripper);
    }

    const int overflowSize = FromDIP(m_art->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE));
    int lastExtent = horizontal ? client.x : client.y;
    if (m_overflowVisible && m_overflowSizerItem)
        lastExtent -= overflowSize;

    wxAuiToolBarItem faded;
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        wxAuiToolBarItem& item = m_items.Item(i);
        if (!item.GetSizerItem())
            continue;
        const wxRect rect = item.GetSizerItem()->GetRect();
        if ((horizontal ? rect.x + rect.width : rect.y + rect.height) >= lastExtent)
            break;
        switch (item.GetKind()) {
        case wxITEM_SEPARATOR:
            m_art->DrawSeparator(dc, this, rect);
            break;
        case wxITEM_NORMAL:
            if (item.HasDropDown())
                m_art->DrawDropDownButton(dc, this, shownTool(item, faded), rect);
            else
                m_art->DrawButton(dc, this, shownTool(item, faded), rect);
            break;
        case wxITEM_CHECK:
        case wxITEM_RADIO:
            m_art->DrawButton(dc, this, shownTool(item, faded), rect);
            break;
        case kControlItem:
            m_art->DrawControlLabel(dc, this, item, rect);
            break;
        case kLabelItem:
            m_art->DrawLabel(dc, this, item, rect);
            break;
        default:
            break;
        }
        OnCustomRender(dc, item, rect);
    }

    if (overflowSize > 0 && m_overflowSizerItem && m_overflowVisible)
        m_art->DrawOverflowButton(dc, this, GetOverflowRect(), m_overflowState);
}

} // namespace quor::gui::wx
