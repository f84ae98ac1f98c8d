// The base of every top-level frame: theme colours, the settings key its geometry is kept under, in the dark theme
// a line in the window colour above its topmost child, and keys that the actions leave unhandled going on to the
// focused control.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/text/String.h"

#include <memory>

#include <wx/frame.h>

class wxDC;
class wxKeyEvent;
class wxPaintEvent;

namespace quor {
class SettingsProperty;
}

namespace quor::gui::wx {

class Frame : public wxFrame, public quor::GuardedObject {
public:
    // The fixed style of popup frames (notifications): no task-bar entry, tool window, floating on the parent,
    // no border.
    static constexpr long kPopupStyle =
        wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE;

    Frame(wxWindow* parent, const String& title, long style = wxDEFAULT_FRAME_STYLE);
    // A popup frame: the style is not used, the frame always has kPopupStyle.
    Frame(wxWindow* parent, const String& title, const wxPoint& position, const wxSize& size, long style,
          const String& name);
    Frame(wxWindow* parent, const String& title, const wxSize& size, long style, const String& name);
    ~Frame() override;

    // The key under which the frame keeps its settings.
    void setSettingsKey(const String& key) { m_settingsKey = key; }
    const String& settingsKey() const { return m_settingsKey; }
    // The settings key followed by "/geometry"; throws quor::InternalException when no key is set.
    String geometrySettingKey() const;
    // The setting that keeps this frame's geometry under the key; an empty key stands for geometrySettingKey().
    std::shared_ptr<SettingsProperty> geometrySetting(const String& key = String());

    // In the dark theme, the topmost child of the client area: the frame's toolbar when it is shown, else the
    // shown child placed highest (none at 1000 or below). Null in the light theme or when there is none.
    wxWindow* lineWindow() const;
    // The client row of the line drawn in the dark theme just above lineWindow(), or -1 when none is drawn.
    int lineRow() const;
    // Draws what the frame paints itself (the line) into any DC of the client size.
    void draw(wxDC& dc);

    // A menu bar of our own runs the functions of its items for the commands that reach the frame.
    void SetMenuBar(wxMenuBar* menuBar) override;

private:
    void init();
    void onPaint(wxPaintEvent& event);
    void onCharHook(wxKeyEvent& event);

    bool m_themedNonClient = true;
    String m_settingsKey;
};

} // namespace quor::gui::wx
