#include "gui/wx/Label.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/App.h"
#include "gui/wx/FreezeScope.h"
#include "units/colour/SmartColour.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace quor::gui::wx {

wxDEFINE_EVENT(EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

UpdateLayoutEvent::UpdateLayoutEvent() : wxEvent(0, EVT_UPDATE_LAYOUT)
{
}

Label::Label(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxGenericStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style, "staticText"), m_fullText(text)
{
    Bind(wxEVT_PAINT, &Label::onPaint, this);
    Bind(EVT_UPDATE_LAYOUT, &Label::onUpdateLayout, this);
}

Label::~Label() = default;

void Label::SetLabel(const wxString& text)
{
    if (m_cache) {
        if (text != GetLabel())
            m_cacheDirty = true;
        Refresh();
    }
    if (!m_inWrap)
        m_fullText = text;
    wxGenericStaticText::SetLabel(text);
}

bool Label::Enable(bool enable)
{
    const bool changed = wxGenericStaticText::Enable(enable);
    if (changed) {
        m_cacheDirty = true;
        Refresh();
    }
    return changed;
}

void Label::enableCache()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_cache = std::make_unique<wxBitmap>();
    m_cacheDirty = true;
}

void Label::setAlignment(long alignment)
{
    FreezeScope freeze(this);
    constexpr long kAlignmentBits = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;
    SetWindowStyleFlag((GetWindowStyleFlag() & ~kAlignmentBits) | (alignment & kAlignmentBits));
    Refresh();
}

void Label::clearNoAutoResize()
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~long(wxST_NO_AUTORESIZE));
}

void Label::postUpdateLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    InvalidateBestSize();
    for (wxWindow* parent = GetParent(); parent; parent = parent->GetParent()) {
        parent->InvalidateBestSize();
        if (parent->IsTopLevel())
            break;
    }
    AddPendingEvent(UpdateLayoutEvent());
}

void Label::onUpdateLayout(UpdateLayoutEvent& event)
{
    event.Skip();
    if (m_wrap) {
        // The outermost window reachable through containing sizers.
        wxWindow* top = this;
        while (wxSizer* sizer = top->GetContainingSizer()) {
            wxWindow* owner = sizer->GetContainingWindow();
            if (!owner)
                break;
            top = owner;
        }
        GuardedPtr<Label> self(this);
        top->Layout();
        top->Refresh();
        top->Update();
        if (!self.isAlive())
            return;
    }
    m_layoutPending = false;
}

void Label::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (m_wrap && !m_inWrap && width >= 0) {
        m_inWrap = true;
        wxGenericStaticText::SetLabel(m_fullText);
        Wrap(width);
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetMultiLineTextExtent(GetLabel());
        SetMinSize(wxSize(-1, extent.y));
        m_inWrap = false;
        if (height >= 0 && height < extent.y)
            postUpdateLayout();
    }
    wxGenericStaticText::DoSetSize(x, y, width, height, sizeFlags);
    Refresh();
}

bool Label::paintsItself() const
{
    return m_ownerDraw || m_divider || App::currentThemeMode() != 0;
}

void Label::onPaint(wxPaintEvent& event)
{
    if (!paintsItself()) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    draw(dc);
}

void Label::draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxColour text = IsEnabled() ? GetForegroundColour() : builtinColour(wxSYS_COLOUR_GRAYTEXT);
    if (!m_cache) {
        drawText(dc, text, size.x, size.y);
        if (m_divider)
            drawDivider(dc, size.x, size.y);
        return;
    }
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!m_cache->IsOk() || m_cache->GetSize() != size) {
        m_cache->Create(size, -1);
        m_cacheDirty = true;
    }
    if (m_cacheDirty) {
        m_cacheDirty = false;
        wxMemoryDC memory(*m_cache);
        const wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
        memory.SetBackground(wxBrush(background));
        memory.Clear();
        drawText(memory, text, size.x, size.y);
        if (m_divider)
            drawDivider(memory, size.x, size.y);
    }
    dc.DrawBitmap(*m_cache, 0, 0, false);
}

void Label::drawText(wxDC& dc, const wxColour& colour, int width, int height)
{
    dc.SetFont(GetFont());
    dc.SetTextForeground(colour);
    dc.DrawLabel(GetLabel(), wxNullBitmap, wxRect(0, 0, width, height), GetWindowStyleFlag() & 0xF00, -1);
}

void Label::drawDivider(wxDC& dc, int width, int height)
{
    const String text = GetLabelText();
    int start = 0;
    if (!text.empty()) {
        dc.SetFont(GetFont());
        start = dc.GetMultiLineTextExtent(text).x + dc.GetFontMetrics().averageWidth;
    }
    if (start >= width)
        return;
    // A filled band one pixel high: exactly the row a one-pixel pen covers, without straddling the pixel grid.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(builtinColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(start, height / 2, width - start, 1);
}

LabelDivider::LabelDivider(wxWindow* parent, const String& text) : Label(parent, text, 0, wxID_ANY)
{
    setDivider();
}

} // namespace quor::gui::wx
