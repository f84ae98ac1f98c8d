#include "gui/wx/Panel.h"

#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/wx/App.h"
#include "gui/wx/ThemedBorder.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/event.h>

namespace quor::gui::wx {

Panel::Panel(wxWindow* parent, long style)
{
    init(parent, style, L"panel");
}

Panel::Panel(wxWindow* parent, long style, const String& name)
{
    init(parent, style, name);
}

Panel::Panel(wxWindow* parent, const String& name, long style)
{
    init(parent, style, name);
}

Panel::Panel(wxWindow* parent, wxWindowID /*id*/, long style, const String& name)
{
    init(parent, style, name);
}

void Panel::init(wxWindow* parent, long style, const String& name)
{
    style = App::adjustBorderForTheme(style);
    m_ownBorder = ownBorderKind(style);
    if (m_ownBorder)
        style = withoutOwnBorder(style) | wxFULL_REPAINT_ON_RESIZE;
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, name);

    SetBackgroundColour(m_background.toWxColour());
    SetForegroundColour(m_foreground.toWxColour());
    m_background.addObserver(this);
    m_foreground.addObserver(this);

    Bind(wxEVT_ERASE_BACKGROUND, &Panel::onEraseBackground, this);
    Bind(wxEVT_PAINT, &Panel::onPaint, this);
}

void Panel::setThemedBorder()
{
    if (m_themedBorder)
        return;
    m_themedBorder = true;
    if (App* app = App::instance())
        app->focusChanged.connect(this, &Panel::onFocusChanged);
}

Panel::~Panel()
{
    m_background.removeObserver(this);
    m_foreground.removeObserver(this);
}

void Panel::setBackgroundSmartColour(const SmartColour& colour)
{
    m_background = colour;
    wxPanel::SetBackgroundColour(m_background.toWxColour());
    Refresh();
}

void Panel::setForegroundSmartColour(const SmartColour& colour)
{
    m_foreground = colour;
    wxPanel::SetForegroundColour(m_foreground.toWxColour());
    Refresh();
}

void Panel::setPaintDelegate(PaintDelegate delegate)
{
    m_paintDelegate = std::move(delegate);
    Refresh();
}

void Panel::setInheritBackground()
{
    m_inheritColours = true;
    m_inheritBgCol = true;
    m_inheritFgCol = true;
    Refresh();
}

wxColour Panel::effectiveBackgroundColour() const
{
    if (m_inheritColours && GetParent())
        return GetParent()->GetBackgroundColour();
    return m_background.toWxColour();
}

void Panel::layoutLater()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    GuardedPtr<Panel> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        if (Panel* panel = self.get()) {
            panel->m_layoutPending = false;
            panel->Layout();
        }
    }));
}

bool Panel::HasFocus() const
{
    if (!m_focusWithin)
        return wxPanel::HasFocus();
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent()) {
        if (window == this)
            return true;
        if (window->IsTopLevel())
            break;
    }
    return false;
}

bool Panel::AcceptsFocus() const
{
    if (m_focusPolicy == -1)
        return wxPanel::AcceptsFocus();
    return m_focusPolicy == 0;
}

bool Panel::AcceptsFocusFromKeyboard() const
{
    if (m_focusPolicy == -1)
        return wxPanel::AcceptsFocusFromKeyboard();
    return AcceptsFocus();
}

bool Panel::SetBackgroundColour(const wxColour& colour)
{
    m_background.setValue(Rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()));
    const bool result = wxPanel::SetBackgroundColour(m_background.toWxColour());
    Refresh();
    return result;
}

bool Panel::SetForegroundColour(const wxColour& colour)
{
    m_foreground.setValue(Rgba8(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()));
    const bool result = wxPanel::SetForegroundColour(m_foreground.toWxColour());
    Refresh();
    return result;
}

void Panel::colourChanged(IColourSource* /*changed*/)
{
    wxPanel::SetBackgroundColour(m_background.toWxColour());
    wxPanel::SetForegroundColour(m_foreground.toWxColour());
    Refresh();
}

void Panel::DoEnable(bool enable)
{
    wxPanel::DoEnable(enable);
    Refresh();
}

void Panel::onFocusChanged()
{
    if (!m_themedBorder)
        return;
    const bool focused = HasFocus();
    if (focused != m_lastFocusWithin) {
        m_lastFocusWithin = focused;
        refreshFrame(this);
    }
}

void Panel::onEraseBackground(wxEraseEvent& event)
{
    if (GetBackgroundStyle() == wxBG_STYLE_PAINT)
        return;
    if (wxDC* dc = event.GetDC()) {
        dc->SetBackground(wxBrush(effectiveBackgroundColour()));
        dc->Clear();
    }
}

void Panel::onPaint(wxPaintEvent& event)
{
    if (!m_paintDelegate && !m_ownBorder) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    draw(dc);
}

void Panel::draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(effectiveBackgroundColour()));
    if (m_paintDelegate)
        m_paintDelegate(dc);
    if (m_ownBorder) {
        const wxSize size = GetClientSize();
        // The state as it is now: a paint that comes before the focus notification already shows the focus.
        const BorderState state = !IsEnabled()                   ? BorderState::Disabled
                                  : m_themedBorder && HasFocus() ? BorderState::Focused
                                                                 : BorderState::Normal;
        drawThemedBorder(dc, size.x, size.y, m_ownBorder, state);
    }
}

} // namespace quor::gui::wx
