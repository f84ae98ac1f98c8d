#include "dock/DockCaption.h"

#include "dock/DockComponent.h"
#include "dock/DockPanel.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/App.h"
#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/TextFitting.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/sizer.h>

using quor::String;
using quor::gui::wx::SmartColour;

namespace {

// Built-in colour numbers of the caption's defaults.
constexpr int kCaptionHighlight = 13;
constexpr int kCaptionHighlightText = 14;
constexpr int kCaptionShadow = 16;
constexpr int kCaptionButtonText = 18;
// Left margin of the icon or title, and the space after the icon.
constexpr int kCaptionMargin = 2;
constexpr int kCaptionIconGap = 4;

// The theme's Preferences colour of that name where the theme publishes one, else the system colour.
SmartColour captionColour(const wchar_t* name, int systemIndex)
{
    SmartColour colour(systemIndex);
    quor::gui::wx::ColourGroupPreferences& group = quor::gui::wx::ColourGroupPreferences::instance();
    if (quor::gui::wx::IColourSource* member = group.at(group.indexOfName(String(name))))
        colour.setSourceAsDefault(member);
    return colour;
}

const SmartColour& captionBackground(bool active)
{
    static const SmartColour s_active = captionColour(L"FrameCaptionBackground", kCaptionHighlight);
    static const SmartColour s_inactive = captionColour(L"FrameCaptionBackgroundInactive", kCaptionShadow);
    return active ? s_active : s_inactive;
}

const SmartColour& captionText(bool active)
{
    static const SmartColour s_active = captionColour(L"FrameCaptionText", kCaptionHighlightText);
    static const SmartColour s_inactive = captionColour(L"FrameCaptionTextInactive", kCaptionButtonText);
    return active ? s_active : s_inactive;
}

// One buffer shared by every caption of the process.
wxBitmap& captionBuffer()
{
    static wxBitmap s_buffer;
    return s_buffer;
}

} // namespace

DockCaption::DockCaption(wxWindow* parent, const String& title, DockComponent* owner) : m_title(title), m_owner(owner)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE, "panel");
    updateMinHeight();
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        quor::gui::wx::BufferedPaintDC dc(captionBuffer(), this);
        quor::gui::wx::callAtBoundary([&] { paint(dc, quor::gui::wx::DpiScalePercent(this)); });
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onLeftDown(event); }); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onLeftUp(event); }); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onMotion(event); }); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        event.Skip();
        // A pressed button keeps the capture and follows the mouse outside.
        if (!(m_hotButton && m_hotButton->isPressed()))
            clearHot();
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        // The press ends without a click.
        if (m_hotButton)
            m_hotButton->clearState();
        clearHot();
    });
    if (auto* app = quor::gui::wx::App::instance()) {
        app->focusChanged.connect(this, [this](wxWindow*, wxWindow* current) { setActiveFromFocus(current); });
        setActiveFromFocus(FindFocus());
    }
}

DockCaption::~DockCaption()
{
    if (HasCapture())
        ReleaseMouse();
    if (auto* app = quor::gui::wx::App::instance())
        app->focusChanged.disconnect(static_cast<const quor::GuardedObject*>(this));
    for (const DockButtonRef& button : m_ownButtons)
        button->changed.disconnect(static_cast<const quor::GuardedObject*>(this));
    for (const DockButtonRef& button : m_windowButtons)
        button->changed.disconnect(static_cast<const quor::GuardedObject*>(this));
}

DockButtonRef DockCaption::connectButton(DockButton* button, const String& tooltip)
{
    DockButtonRef ref(button);
    button->setTooltip(tooltip);
    button->changed.connect(this, [this] { Refresh(); });
    m_ownButtons.push_back(ref);
    relayoutButtons();
    return ref;
}

DockButtonRef DockCaption::addButton(const quor::gui::wx::Icon& icon, DockButton::ClickFunction onClick,
                                     const String& tooltip)
{
    return connectButton(new DockButton(icon, std::move(onClick)), tooltip);
}

DockButtonRef DockCaption::addToggleButton(const quor::gui::wx::Icon& icon, const quor::gui::wx::Icon& checkedIcon,
                                           DockButton::ToggleFunction onToggle, const String& tooltip)
{
    return connectButton(new DockButton(icon, checkedIcon, std::move(onToggle)), tooltip);
}

void DockCaption::setWindowButtons(const DockButtonList& buttons)
{
    for (const DockButtonRef& button : m_windowButtons)
        button->changed.disconnect(static_cast<const quor::GuardedObject*>(this));
    m_windowButtons = buttons;
    for (const DockButtonRef& button : m_windowButtons)
        button->changed.connect(this, [this] { Refresh(); });
    relayoutButtons();
}

void DockCaption::relayoutButtons()
{
    m_shownButtons.clear();
    for (const DockButtonList* list : {&m_ownButtons, &m_windowButtons}) {
        for (const DockButtonRef& button : *list) {
            if (button && button->isVisible())
                m_shownButtons.push_back(button);
        }
    }
    Refresh();
}

void DockCaption::setActiveFromFocus(wxWindow* window)
{
    wxWindow* parent = GetParent();
    bool inside = false;
    for (wxWindow* w = window; parent && w && !inside; w = w->GetParent())
        inside = w == parent;
    setActive(inside);
}

void DockCaption::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Refresh();
    Update();
}

void DockCaption::setIcon(const quor::gui::wx::Icon& icon)
{
    m_icon = icon;
    Refresh();
}

void DockCaption::setTitle(const String& title)
{
    if (m_title == title)
        return;
    m_title = title;
    Refresh();
}

wxColour DockCaption::backgroundColour(bool active)
{
    return captionBackground(active).toWxColour();
}

wxColour DockCaption::textColour(bool active)
{
    return captionText(active).toWxColour();
}

void DockCaption::updateButtonColours()
{
    const wxColour colour = textColour(m_active);
    for (const DockButtonList* list : {&m_ownButtons, &m_windowButtons}) {
        for (const DockButtonRef& button : *list)
            button->setColour(colour);
    }
}

void DockCaption::updateMinHeight()
{
    wxString printable;
    for (wchar_t c = 33; c <= 126; ++c)
        printable += c;
    const int textHeight = GetTextExtent(printable).y;
    const int height = std::max(quor::gui::wx::ScaleForDpi(this, DockButton::kSize), textHeight + 4);
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));
}

void DockCaption::fitWidthToTitle()
{
    const int width = GetTextExtent(m_title).x + 4;
    SetMinSize(wxSize(std::max(GetMinSize().x, width), GetMinSize().y));
}

bool DockCaption::SetFont(const wxFont& font)
{
    const bool changed = wxWindow::SetFont(font);
    updateMinHeight();
    if (wxSizer* sizer = GetContainingSizer())
        sizer->Layout();
    return changed;
}

void DockCaption::paint(wxDC& dc, unsigned scalePercent)
{
    if (scalePercent == 0)
        scalePercent = 100;
    updateButtonColours();
    const wxColour background = backgroundColour(m_active);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), client);
    dc.SetFont(GetFont());
    dc.SetTextForeground(textColour(m_active));

    // Buttons from the right: the window's close button rightmost, then its pin, then the view's buttons.
    const int side = static_cast<int>(DockButton::kSize * scalePercent / 100);
    const int gap = static_cast<int>(scalePercent / 50);
    int x = client.x - 1;
    for (const DockButtonRef& button : m_shownButtons) {
        x -= side + gap;
        button->setRect(wxRect(x, (client.y - side) / 2, side, side));
        button->draw(dc, scalePercent, background);
    }
    const int buttonsLeft = m_shownButtons.empty() ? client.x : x;

    int titleX = kCaptionMargin;
    if (!m_icon.isEmpty() && m_icon.source()) {
        const wxBitmap bitmap = m_icon.source()->scaled(static_cast<int>(scalePercent));
        if (bitmap.IsOk()) {
            dc.DrawBitmap(bitmap, kCaptionMargin, (client.y - bitmap.GetHeight()) / 2, true);
            titleX = bitmap.GetWidth() + kCaptionIconGap;
        }
    }
    const int available = buttonsLeft - titleX;
    if (available <= 0 || m_title.empty())
        return;
    const String shown = quor::gui::wx::EllipsizeText(m_title, available, dc);
    const wxSize extent = dc.GetTextExtent(shown);
    const int y = (client.y - extent.y) / 2;
    wxDCClipper clip(dc, wxRect(titleX, y, available, extent.y));
    dc.DrawText(shown, titleX, y);
}

DockButton* DockCaption::buttonAt(const wxPoint& point) const
{
    for (const DockButtonRef& button : m_shownButtons) {
        if (button->rect().Contains(point))
            return button.get();
    }
    return nullptr;
}

void DockCaption::clearHot()
{
    if (m_hotButton)
        m_hotButton->clearHover();
    m_hotButton = nullptr;
    Refresh();
}

void DockCaption::onLeftDown(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    quor::GuardedPtr<DockCaption> self(this);
    if (DockComponent* owner = m_owner.get()) {
        if (event.ControlDown()) {
            owner->setSelected(true);
            if (MainDockPanel* main = owner->mainDockPanel())
                main->onSelectionChanged();
            return;
        }
        owner->focus();
        if (!self)
            return;
    }
    if (DockButton* button = buttonAt(point)) {
        button->setPressed();
        button->setHover(point);
        // A window that is not on screen cannot take the capture.
        if (!HasCapture() && IsShownOnScreen())
            CaptureMouse();
        if (m_hotButton && m_hotButton.get() != button)
            m_hotButton->clearHover();
        m_hotButton = button;
        Refresh();
        return;
    }
    if (DockComponent* owner = m_owner.get()) {
        if (auto* draggable = dynamic_cast<IDraggable*>(owner))
            draggable->startDrag(wxMOUSE_BTN_LEFT, ClientToScreen(point));
    }
}

void DockCaption::onLeftUp(wxMouseEvent& event)
{
    if (!m_hotButton)
        return;
    Refresh();
    if (HasCapture())
        ReleaseMouse();
    const quor::GuardedPtr<DockCaption> self(this);
    const DockButtonRef button = m_hotButton;
    // The button's function may close the window and destroy this caption.
    button->click(event.GetPosition());
    if (!self)
        return;
    button->clearHover();
    m_hotButton = nullptr;
    Refresh();
}

void DockCaption::onMotion(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    DockButton* under = buttonAt(point);
    const String tip = under ? under->tooltip() : String();
    if (GetToolTipText() != wxString(tip))
        SetToolTip(tip);
    // A pressed button holds the mouse until the release and shows whether the release would click it.
    if (m_hotButton && m_hotButton->isPressed()) {
        m_hotButton->setHover(point);
        Refresh();
        return;
    }
    if (m_hotButton && m_hotButton.get() != under)
        m_hotButton->clearHover();
    m_hotButton = under;
    if (!under) {
        if (HasCapture())
            ReleaseMouse();
        Refresh();
        return;
    }
    under->setHover(point);
    Refresh();
}
