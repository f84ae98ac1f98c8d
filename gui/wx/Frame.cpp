#include "gui/wx/Frame.h"

#include "core/diag/Exception.h"
#include "core/props/SettingsProperty.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/GeometrySetting.h"
#include "gui/wx/MenuPopup.h"
#include "units/colour/SmartColour.h"

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace quor::gui::wx {

namespace {

// Children placed this low or lower are never the topmost one.
constexpr int kLowestTopChild = 1000;

} // namespace

Frame::Frame(wxWindow* parent, const String& title, long style)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, L"frame")
{
    init();
}

Frame::Frame(wxWindow* parent, const String& title, const wxPoint& position, const wxSize& size, long /*style*/,
             const String& name)
    : wxFrame(parent, wxID_ANY, title, position, size, kPopupStyle, name)
{
    init();
}

Frame::Frame(wxWindow* parent, const String& title, const wxSize& size, long style, const String& name)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, size, style, name)
{
    init();
}

Frame::~Frame()
{
    if (auto* bar = dynamic_cast<MenuBar*>(GetMenuBar()))
        Unbind(wxEVT_MENU, &MenuBar::onCommand, bar);
}

void Frame::init()
{
    SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(builtinColour(wxSYS_COLOUR_BTNTEXT));
    App::applyTitleBarTheme(this);
    // The theme is fixed for the run: only a dark frame has anything of its own to paint.
    if (App::currentThemeMode() != 0)
        Bind(wxEVT_PAINT, &Frame::onPaint, this);
    Bind(wxEVT_CHAR_HOOK, &Frame::onCharHook, this);
}

String Frame::geometrySettingKey() const
{
    if (m_settingsKey.empty())
        throw InternalException(L"geometrySettingKey: Must set a default via setSettingsKey first");
    return m_settingsKey + L"/geometry";
}

std::shared_ptr<SettingsProperty> Frame::geometrySetting(const String& key)
{
    return GeometrySetting(key.empty() ? geometrySettingKey() : key, this);
}

void Frame::SetMenuBar(wxMenuBar* menuBar)
{
    if (auto* old = dynamic_cast<MenuBar*>(GetMenuBar()))
        Unbind(wxEVT_MENU, &MenuBar::onCommand, old);
    wxFrame::SetMenuBar(menuBar);
    if (auto* bar = dynamic_cast<MenuBar*>(menuBar))
        Bind(wxEVT_MENU, &MenuBar::onCommand, bar);
}

wxWindow* Frame::lineWindow() const
{
    if (!m_themedNonClient || App::currentThemeMode() == 0 || IsBeingDeleted())
        return nullptr;
    if (wxToolBar* toolBar = GetToolBar(); toolBar && toolBar->IsShown())
        return toolBar;
    wxWindow* top = nullptr;
    int topY = kLowestTopChild;
    for (wxWindow* child : GetChildren()) {
        // The menu bar and the status bar are children of the frame on GTK, but not of its client area.
        if (child->IsTopLevel() || !child->IsShown() || child == GetMenuBar() || child == GetStatusBar())
            continue;
        const int y = child->GetPosition().y;
        if (y < topY) {
            topY = y;
            top = child;
        }
    }
    return top;
}

int Frame::lineRow() const
{
    wxWindow* top = lineWindow();
    // The menu bar and the toolbar are native GTK widgets outside the client area: the line can only be drawn when
    // the topmost child of the client area leaves its first row free.
    if (!top || top == GetToolBar())
        return -1;
    const int row = top->GetPosition().y - 1;
    return row >= 0 ? row : -1;
}

void Frame::draw(wxDC& dc)
{
    const int row = lineRow();
    if (row < 0)
        return;
    dc.SetPen(wxPen(builtinColour(wxSYS_COLOUR_BTNFACE), 1));
    dc.DrawLine(0, row, GetClientSize().x, row);
}

void Frame::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    draw(dc);
}

void Frame::onCharHook(wxKeyEvent& event)
{
    // A new key press: whether an action runs for it and handles it is known once the toolkit has offered it to
    // the accelerator tables. A key whose command nobody handled goes on to the focused control.
    ActionHandler::instance().resetLastCommand();
    event.Skip();
}

} // namespace quor::gui::wx
