#include "gui/wx/ButtonBase.h"

#include "gui/wx/App.h"

#include <algorithm>

#include <wx/bmpbndl.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stockitem.h>
#include <wx/toplevel.h>

namespace quor::gui::wx {

namespace {

// The inset of the native button's face in which the content is laid out.
constexpr int kContentInset = 4;

bool isSet(const SmartColour& colour)
{
    return colour.source() != SmartColour::invalidSource();
}

void replaceIfSet(wxColour& target, const SmartColour& colour)
{
    if (isSet(colour))
        target = colour.toWxColour();
}

// A one-pixel outline on the rectangle's edge pixels, filled rather than stroked so that no pixel is blended.
void drawOutline(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect.x, rect.y, rect.width, 1);
    dc.DrawRectangle(rect.x, rect.GetBottom(), rect.width, 1);
    dc.DrawRectangle(rect.x, rect.y, 1, rect.height);
    dc.DrawRectangle(rect.GetRight(), rect.y, 1, rect.height);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// ButtonBaseBase

void ButtonBaseBase::setIcon(const Icon& icon)
{
    m_icon = icon;
    if (!icon.source()) {
        DoSetBitmap(wxBitmap(), Normal);
        return;
    }
    DoSetBitmap(icon.bitmap(this), Normal);
    DoSetBitmapPosition(wxLEFT);
}

void ButtonBaseBase::SetBitmap(const wxBitmapBundle& bitmap, State state)
{
    DoSetBitmap(bitmap.IsOk() ? bitmap.GetBitmapFor(this) : wxBitmap(), state);
}

wxWindow* ButtonBaseBase::SetDefault()
{
    auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
    return top ? top->SetDefaultItem(this) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// ButtonBase

// The button's bitmaps: one per state (the normal one always valid), margins and the side of the label.
struct ButtonBase::ImageData {
    wxBitmap bitmaps[StateCount];
    wxSize margins;
    wxDirection direction = wxLEFT;
};

wxIMPLEMENT_DYNAMIC_CLASS(ButtonBase, wxControl);

ButtonBase::ButtonBase()
{
    init();
}

ButtonBase::ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const wxPoint& position,
                       const wxSize& size, long style, const wxValidator& validator, const String& name)
{
    init();
    Create(parent, id, label, position, size, style, validator, name);
}

void ButtonBase::init()
{
    for (SmartColour* colour : {&m_hoverBackground, &m_pushedBackground, &m_hoverPushedBackground,
                                &m_disabledBackground, &m_normalBackground, &m_hoverForeground, &m_pushedForeground,
                                &m_hoverPushedForeground, &m_disabledForeground, &m_normalForeground})
        colour->addObserver(this);
}

ButtonBase::~ButtonBase()
{
    if (wxTopLevelWindow* top = GetTLWParentIfNotBeingDeleted(this); top && top->GetTmpDefaultItem() == this)
        releaseFocusDefault();
    for (SmartColour* colour : {&m_hoverBackground, &m_pushedBackground, &m_hoverPushedBackground,
                                &m_disabledBackground, &m_normalBackground, &m_hoverForeground, &m_pushedForeground,
                                &m_hoverPushedForeground, &m_disabledForeground, &m_normalForeground})
        colour->removeObserver(this);
}

bool ButtonBase::Create(wxWindow* parent, wxWindowID id, const String& label, const wxPoint& position,
                        const wxSize& size, long style, const wxValidator& validator, const String& name)
{
    wxString text = label;
    if (text.empty() && wxIsStockID(id)) {
        const bool plain = id == wxID_OK || id == wxID_CANCEL || id == wxID_CLOSE;
        text = wxGetStockLabel(id, plain ? wxSTOCK_NOFLAGS : wxSTOCK_WITH_MNEMONIC);
    }
    // The button paints every pixel itself, its border too: the no-border style selects the flat look.
    m_flat = (style & wxBORDER_MASK) == wxBORDER_NONE;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, position, size, (style & ~wxBORDER_MASK) | wxBORDER_NONE, validator, name))
        return false;
    wxControl::SetLabel(text);
    SetInitialSize(size);

    Bind(wxEVT_PAINT, &ButtonBase::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ButtonBase::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &ButtonBase::onLeftDown, this); // a double click paints and acts as a press
    Bind(wxEVT_LEFT_UP, &ButtonBase::onLeftUp, this);
    Bind(wxEVT_MOTION, &ButtonBase::onMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &ButtonBase::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ButtonBase::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ButtonBase::onCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ButtonBase::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &ButtonBase::onKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &ButtonBase::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ButtonBase::onKillFocus, this);
    return true;
}

wxVisualAttributes ButtonBase::GetDefaultAttributes() const
{
    return wxButton::GetClassDefaultAttributes(GetWindowVariant());
}

void ButtonBase::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool ButtonBase::SetBackgroundColour(const wxColour& colour)
{
    if (!wxControl::SetBackgroundColour(colour))
        return false;
    Refresh();
    return true;
}

bool ButtonBase::SetForegroundColour(const wxColour& colour)
{
    if (!wxControl::SetForegroundColour(colour))
        return false;
    Refresh();
    return true;
}

void ButtonBase::colourChanged(IColourSource* /*changed*/)
{
    // Only a colour that is set takes the window's place: assigning a hover colour must not paint the button
    // with the unset normal colour.
    if (isSet(m_normalBackground))
        SetBackgroundColour(m_normalBackground.toWxColour());
    if (isSet(m_normalForeground))
        SetForegroundColour(m_normalForeground.toWxColour());
    Refresh();
}

wxWindow* ButtonBase::SetDefault()
{
    wxWindow* previous = ButtonBaseBase::SetDefault();
    SetDefaultStyle(dynamic_cast<ButtonBase*>(previous), false);
    SetDefaultStyle(this, true);
    return previous;
}

void ButtonBase::SetDefaultStyle(ButtonBase* button, bool on)
{
    if (!button || button->m_defaultStyle == on)
        return;
    button->m_defaultStyle = on;
    button->Refresh();
}

wxTopLevelWindow* GetTLWParentIfNotBeingDeleted(wxWindow* window)
{
    while (window && !window->IsTopLevel() && window->GetParent())
        window = window->GetParent();
    if (!window || window->IsBeingDeleted() || !window->IsTopLevel())
        return nullptr;
    return wxDynamicCast(window, wxTopLevelWindow);
}

void ButtonBase::onSetFocus(wxFocusEvent& event)
{
    if (wxTopLevelWindow* top = GetTLWParentIfNotBeingDeleted(GetParent())) {
        wxWindow* remembered = top->GetDefaultItem();
        top->SetTmpDefaultItem(this);
        SetDefaultStyle(dynamic_cast<ButtonBase*>(remembered), false);
        SetDefaultStyle(this, true);
    }
    Refresh();
    event.Skip();
}

void ButtonBase::onKillFocus(wxFocusEvent& event)
{
    releaseFocusDefault();
    m_keyDown = false;
    Refresh();
    event.Skip();
}

void ButtonBase::releaseFocusDefault()
{
    wxTopLevelWindow* top = GetTLWParentIfNotBeingDeleted(GetParent());
    if (!top)
        return;
    top->SetTmpDefaultItem(nullptr);
    wxWindow* current = top->GetDefaultItem();
    SetDefaultStyle(this, false);
    SetDefaultStyle(dynamic_cast<ButtonBase*>(current), true);
}

bool ButtonBase::isTopLevelDefault() const
{
    const wxTopLevelWindow* top = GetTLWParentIfNotBeingDeleted(const_cast<ButtonBase*>(this));
    return top && top->GetDefaultItem() == this;
}

// ---- Input ----------------------------------------------------------------------------------------------------

void ButtonBase::onLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    if (AcceptsFocus() && FindFocus() != this)
        SetFocus();
    m_mouseDown = true;
    m_pointerInside = true;
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    event.Skip(false);
}

void ButtonBase::onLeftUp(wxMouseEvent& event)
{
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    if (HasCapture())
        ReleaseMouse();
    const bool inside = GetClientRect().Contains(event.GetPosition());
    m_pointerInside = inside;
    Refresh();
    if (inside && IsEnabled())
        sendClick();
}

void ButtonBase::onMotion(wxMouseEvent& event)
{
    const bool inside = GetClientRect().Contains(event.GetPosition());
    if (inside != m_pointerInside) {
        m_pointerInside = inside;
        Refresh();
    }
    event.Skip();
}

void ButtonBase::onEnter(wxMouseEvent& event)
{
    m_pointerInside = true;
    Refresh();
    event.Skip();
}

void ButtonBase::onLeave(wxMouseEvent& event)
{
    if (!HasCapture()) {
        m_pointerInside = false;
        Refresh();
    }
    event.Skip();
}

void ButtonBase::onCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    m_mouseDown = false;
    Refresh();
}

void ButtonBase::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        if (!event.HasAnyModifiers()) {
            m_keyDown = true;
            Refresh();
            return;
        }
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!event.HasAnyModifiers()) {
            sendClick();
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void ButtonBase::onKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE && m_keyDown) {
        m_keyDown = false;
        Refresh();
        sendClick();
        return;
    }
    event.Skip();
}

void ButtonBase::sendClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // Last thing done: a handler may destroy the button.
    HandleWindowEvent(click);
}

// ---- Bitmaps --------------------------------------------------------------------------------------------------

void ButtonBase::DoSetBitmap(const wxBitmap& bitmap, State state)
{
    if (bitmap.IsOk()) {
        if (m_imageData) {
            m_imageData->bitmaps[state] = bitmap;
        } else {
            m_imageData = std::make_unique<ImageData>();
            m_imageData->bitmaps[Normal] = bitmap;
            if (showsLabel())
                m_imageData->margins = wxSize(GetCharWidth(), GetCharHeight() / 2);
            InvalidateBestSize();
        }
    } else {
        m_imageData.reset();
        InvalidateBestSize();
    }
    Refresh();
}

wxBitmap ButtonBase::DoGetBitmap(State state) const
{
    return m_imageData ? m_imageData->bitmaps[state] : wxBitmap();
}

void ButtonBase::DoSetBitmapMargins(wxCoord x, wxCoord y)
{
    // Refused before any bitmap: the margins belong to the bitmap data.
    if (m_imageData)
        m_imageData->margins = wxSize(x, y);
}

wxSize ButtonBase::DoGetBitmapMargins() const
{
    return m_imageData ? m_imageData->margins : wxSize(0, 0);
}

void ButtonBase::DoSetBitmapPosition(wxDirection direction)
{
    if (m_imageData)
        m_imageData->direction = direction;
}

// ---- Size -----------------------------------------------------------------------------------------------------

bool ButtonBase::showsLabel() const
{
    return !HasFlag(wxBU_NOTEXT) && !GetLabel().empty();
}

wxSize ButtonBase::labelExtent() const
{
    wxScreenDC dc;
    dc.SetFont(GetFont());
    return dc.GetMultiLineTextExtent(wxControl::RemoveMnemonics(GetLabel()));
}

wxSize ButtonBase::standardButtonSize()
{
    static const wxSize s_size = [] {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        const int charWidth = dc.GetCharWidth();
        const int charHeight = dc.GetCharHeight();
        return wxSize(50 * (charWidth + 1) / 4, (14 * charHeight + 2) / 8);
    }();
    return s_size;
}

wxSize ButtonBase::DoGetBestSize() const
{
    wxSize best(0, 0);
    if (showsLabel()) {
        const wxSize text = labelExtent();
        best.x = text.x + 3 * GetCharWidth();
        best.y = 11 * (text.y + 8) / 10;
        if (!HasFlag(wxBU_EXACTFIT)) {
            const wxSize standard = standardButtonSize();
            best.x = std::max(best.x, standard.x);
            best.y = std::max(best.y, standard.y);
        }
    }
    if (m_imageData) {
        const wxBitmap& normal = m_imageData->bitmaps[Normal];
        const wxSize bitmapSize =
            normal.IsOk() ? wxSize(int(normal.GetLogicalWidth()), int(normal.GetLogicalHeight())) : wxSize(0, 0);
        if (m_imageData->direction == wxLEFT || m_imageData->direction == wxRIGHT) {
            best.x += bitmapSize.x;
            best.y = std::max(best.y, bitmapSize.y);
        } else {
            best.y += bitmapSize.y;
            best.x = std::max(best.x, bitmapSize.x);
        }
        best.x += 2 * m_imageData->margins.x;
        best.y += 2 * m_imageData->margins.y;
        if (!m_flat) {
            best.x += 2 * kContentInset;
            best.y += 2 * kContentInset;
        }
    }
    return best;
}

// ---- Painting -------------------------------------------------------------------------------------------------

ButtonBase::DrawState ButtonBase::currentDrawState() const
{
    DrawState state;
    state.disabled = !IsEnabled();
    state.pressed = (m_mouseDown && m_pointerInside) || m_keyDown;
    state.hot = HasCapture() || m_pointerInside;
    state.focused = FindFocus() == this;
    state.isDefault = isTopLevelDefault();
    return state;
}

void ButtonBase::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    draw(dc, GetClientRect(), currentDrawState());
}

wxBitmap ButtonBase::stateBitmap(const DrawState& state) const
{
    if (!m_imageData)
        return wxBitmap();
    const State slot = state.disabled  ? Disabled
                       : state.pressed ? Pressed
                       : state.hot     ? Current
                       : state.focused ? Focused
                                       : Normal;
    return m_imageData->bitmaps[slot].IsOk() ? m_imageData->bitmaps[slot] : m_imageData->bitmaps[Normal];
}

ButtonBase::Layout ButtonBase::layout(const wxRect& area, const DrawState& state) const
{
    Layout result;
    const bool flat = m_flat;
    const bool dark = App::isDarkTheme();
    wxRect rect = flat ? area : wxRect(area).Deflate(kContentInset);
    // The native look moves the content of a pressed button by a pixel.
    if (!flat && !dark && state.pressed)
        rect.Offset(1, 1);

    wxBitmap bitmap;
    int bitmapWidth = 1;
    int bitmapHeight = 1;
    int gap = -1;
    int marginY = 0;
    wxDirection direction = wxLEFT;
    if (m_imageData) {
        bitmap = stateBitmap(state);
        bitmapWidth = int(bitmap.GetLogicalWidth());
        bitmapHeight = int(bitmap.GetLogicalHeight());
        gap = 2 * GetCharWidth() / 3;
        marginY = m_imageData->margins.y;
        direction = m_imageData->direction;
    }
    const int left = rect.x;
    const int top = rect.y;
    const int width = rect.width;
    const int height = rect.height;
    if (!showsLabel()) {
        result.bitmap =
            wxRect(left + (width - bitmapWidth) / 2, top + (height - bitmapHeight) / 2, bitmapWidth, bitmapHeight);
        return result;
    }
    const int textWidth = labelExtent().x;
    switch (direction) {
    case wxTOP:
        result.bitmap = wxRect(left + (width - bitmapWidth) / 2, top + marginY, bitmapWidth, bitmapHeight);
        result.label = wxRect(wxPoint(left, top + bitmapHeight + 2 * marginY), wxPoint(left + width, top + height));
        break;
    case wxBOTTOM:
        result.bitmap = wxRect(left + (width - bitmapWidth) / 2, top + height - bitmapHeight - marginY - 1, bitmapWidth,
                               bitmapHeight);
        result.label = wxRect(left, top, width, height - bitmapHeight - 2 * marginY);
        break;
    case wxRIGHT: {
        // The group of label, gap and bitmap is centred, the bitmap after the label.
        const int labelLeft = left + (width - textWidth - bitmapWidth - gap) / 2;
        result.label = wxRect(labelLeft, top + 1, textWidth, height);
        result.bitmap =
            wxRect(labelLeft + textWidth + gap, top + (height - bitmapHeight) / 2, bitmapWidth, bitmapHeight);
        break;
    }
    default: {
        const int bitmapLeft = left + (width - textWidth - bitmapWidth - gap) / 2;
        result.bitmap = wxRect(bitmapLeft, top + (height - bitmapHeight) / 2, bitmapWidth, bitmapHeight);
        result.label = wxRect(bitmapLeft + bitmapWidth + gap, top + 1, textWidth, height);
        break;
    }
    }
    return result;
}

void ButtonBase::draw(wxDC& dc, const wxRect& rect, const DrawState& state) const
{
    const bool dark = App::isDarkTheme();
    const bool flat = m_flat;

    // 1. Colours: the window's, replaced by the state colours that are set.
    wxColour background = GetBackgroundColour();
    wxColour label = GetForegroundColour();
    if (state.disabled) {
        replaceIfSet(background, m_disabledBackground);
        label = isSet(m_disabledForeground) ? m_disabledForeground.toWxColour()
                                            : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    } else if (state.hot) {
        if (dark)
            background = builtinColour(wxSYS_COLOUR_BTNSHADOW);
        if (state.pressed) {
            replaceIfSet(background, isSet(m_hoverPushedBackground) ? m_hoverPushedBackground : m_hoverBackground);
            replaceIfSet(label, isSet(m_hoverPushedForeground) ? m_hoverPushedForeground : m_hoverForeground);
        } else {
            replaceIfSet(background, m_hoverBackground);
            replaceIfSet(label, m_hoverForeground);
        }
    } else if (state.pressed) {
        replaceIfSet(background, m_pushedBackground);
        replaceIfSet(label, m_pushedForeground);
    }

    // 2. and 3. Background and frame.
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (flat || dark) {
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(rect);
        if (!flat) {
            const bool selected = state.pressed || state.isDefault;
            const int frame = state.pressed ? wxSYS_COLOUR_HIGHLIGHT
                              : selected    ? wxSYS_COLOUR_BTNHIGHLIGHT
                                            : wxSYS_COLOUR_BTNSHADOW;
            drawOutline(dc, rect, builtinColour(frame));
        }
    } else {
        // The native face is not square: its corners show the parent's background.
        const wxWindow* parent = GetParent();
        dc.SetBrush(wxBrush(parent ? parent->GetBackgroundColour() : background));
        dc.DrawRectangle(rect);
        int flags = 0;
        if (state.disabled)
            flags |= wxCONTROL_DISABLED;
        else if (state.pressed)
            flags |= wxCONTROL_PRESSED;
        else if (state.hot)
            flags |= wxCONTROL_CURRENT;
        else if (state.focused)
            flags |= wxCONTROL_ISDEFAULT;
        wxRendererNative::Get().DrawPushButton(const_cast<ButtonBase*>(this), dc, rect, flags);
        if (UseBgCol()) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.DrawRectangle(wxRect(rect).Deflate(kContentInset));
        }
    }

    // 4. Focus.
    if (!flat && state.focused) {
        wxRect focus = wxRect(rect).Deflate(kContentInset - 1);
        wxRendererNative::Get().DrawFocusRect(const_cast<ButtonBase*>(this), dc, focus);
    }

    // 5. to 8. Bitmap and label.
    const Layout places = layout(rect, state);
    if (m_imageData) {
        dc.DrawBitmap(stateBitmap(state), places.bitmap.GetTopLeft(), true);
    }
    if (showsLabel()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(label);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawLabel(wxControl::RemoveMnemonics(GetLabel()), places.label, wxALIGN_CENTRE);
    }
}

} // namespace quor::gui::wx
