// The base of every dockable view: a title shown in the view's caption, the "Appearance" properties, the standard
// context menu, hooks for the clipboard, the main window's view actions and channel drops, and the record through
// which the workspace writes and re-creates the view.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/Panel.h"

#include <vector>

#include <wx/dnd.h>

class AppProject;
class DockComponent;
class DockedWindowInfo;
class NotifyDockedWindowEvent;
class wxBitmap;
class wxContextMenuEvent;
class wxPageSetupDialogData;

namespace quor {
class Archive;
class PropertyModel;
namespace gui::wx {
class SettingsChangedEvent;
class DragDropEvent;
class IDragSource;
class MenuPopup;
} // namespace gui::wx
} // namespace quor

class AppPanel : public quor::gui::wx::Panel {
public:
    explicit AppPanel(wxWindow* parent, const quor::String& name = quor::String(L"AppPanel"));
    ~AppPanel() override = 0;

    // The panel's title; a docked panel without one takes its window info's title and keeps it.
    quor::String title();
    // Stores the title, hands it to the dock component when docked, and tells titleChanged when it changed.
    void setTitle(const quor::String& title);

    // The nearest AppPanel at or above the window, or null.
    static AppPanel* fromWindow(wxWindow* window);
    // The AppPanel holding the keyboard focus, or null.
    static AppPanel* focused();
    // The dock component that holds the panel, or null when it is not docked.
    DockComponent* dockComponent() const;

    // Binds the panel to the archive's project when loading, then the properties record.
    void serializeBase(quor::Archive& archive);
    // The "properties" element holding the properties that defineProperties gives, when there are any.
    void serializeProperties(quor::Archive& archive);

    // Asks the user for a new title; OK applies the trimmed text (an empty one too), Cancel changes nothing.
    void renameWindow();
    // Puts a picture of the view on the clipboard.
    void takeScreenShot();
    // Takes the panel's docked window out of the layout.
    void closeWindow();
    void setShowTitleBar(bool show);
    void setShowBorder(bool show);
    bool isTitleBarShown() const { return m_showTitleBar; }
    bool isBorderShown() const { return m_showBorder; }

    // Routes the four drag events of the target window to this panel's drop hooks.
    void enableChannelDrop(wxWindow* target);
    void setAcceptsChannelDrop(bool accepts) { m_acceptsChannelDrop = accepts; }
    bool acceptsChannelDrop() const { return m_acceptsChannelDrop; }

    // The standard clipboard items.
    void addCutMenu(quor::gui::wx::MenuPopup& menu);
    void addCopyMenu(quor::gui::wx::MenuPopup& menu);
    void addPasteMenu(quor::gui::wx::MenuPopup& menu);
    void addDeleteMenu(quor::gui::wx::MenuPopup& menu);
    void addSelectAllMenu(quor::gui::wx::MenuPopup& menu);
    void addSelectNoneMenu(quor::gui::wx::MenuPopup& menu);

    // Draws the panel and its shown child panels through their draw routines into a bitmap of the panel's size in
    // logical pixels at the panel's scale; depth -1 is the screen's.
    void renderToBitmap(wxBitmap& bitmap, int depth = -1);
    // Renders the panel and puts the picture on the clipboard; nothing when the clipboard does not open.
    void copyScreenshot();

    void setLayoutPriority(int horizontal, int vertical);
    int horizontalPriority() const { return m_priority[0]; }
    int verticalPriority() const { return m_priority[1]; }
    void setDefaultSize(const wxSize& size) { m_defaultSize = size; }
    AppProject* project() const { return m_project; }

    // The element "window": saving writes the registered class and the view's record; loading creates the view of
    // the stored class under the nearest window of the archive's context (null for an unknown class).
    static void readWindow(quor::Archive& archive, wxWindow*& window);
    // The view's own record with the view on the archive's context stack; only AppPanels have one.
    static void serializeWindow(quor::Archive& archive, wxWindow* window);

    virtual void defineProperties(quor::PropertyModel& model);
    virtual void setProject(AppProject* project);
    virtual void serialize(quor::Archive& archive) = 0;
    virtual void selectAll() {}
    virtual void selectNone() {}
    virtual void cut() {}
    virtual void copy() {}
    virtual void paste() {}
    virtual bool deleteSelection() { return false; }
    virtual bool canCut() { return false; }
    virtual bool canCopy() { return false; }
    virtual bool canPaste() { return false; }
    virtual bool canDelete() { return false; }
    virtual bool canSelectAll() { return false; }
    virtual bool canSelectNone() { return false; }
    virtual void onSettingsChanged(quor::gui::wx::SettingsChangedEvent& event);
    virtual void redraw();
    virtual void childNotify(int) {}
    virtual bool childQuery() { return false; }
    // Copies the layout priority into the component; views add their caption buttons after calling it.
    virtual void initDockedWindow(DockComponent* window, DockedWindowInfo* info);
    // The context menu: "Rena&me Window...", "Take Screen Shot", and the "Tab Layout" items inside a work page.
    virtual void addContextMenuItems(quor::gui::wx::MenuPopup& menu, int style, wxContextMenuEvent* event);
    virtual void showContextMenu(wxContextMenuEvent& event);
    virtual void onDragOver(quor::gui::wx::DragDropEvent& event);
    virtual void onDrop(quor::gui::wx::DragDropEvent& event);
    virtual void onDragEnter(quor::gui::wx::DragDropEvent&) {}
    virtual void onDragLeave(quor::gui::wx::DragDropEvent&) {}
    virtual wxDragResult dropChannels(const std::vector<quor::String>& names, quor::gui::wx::IDragSource* source,
                                      wxDragResult proposed);
    // Prints a picture of the panel at the page's origin, scaled uniformly to fit the printable part of the page
    // (the paper less its margins); answers true.
    virtual bool printPage(wxDC& dc, const wxPageSetupDialogData& setup);
    virtual void configure() {}
    virtual bool onConfigureButton(bool checked);
    virtual bool onAddMarkerAction(bool) { return false; }
    virtual bool onEditPaletteAction(bool) { return false; }
    virtual bool onZoomToSelectionAction(bool) { return false; }
    virtual bool onZoomToMainLayerAction(bool) { return false; }
    virtual bool onZoomToAllAction(bool) { return false; }
    virtual bool onVerticalExpandAllAction(bool) { return false; }
    virtual bool onUnExpandAllAction(bool) { return false; }
    virtual bool onRenameViewAction(bool);
    virtual bool onScreenShotAction(bool);

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

    // Emitted by the destructor with the dying panel.
    quor::Signal<AppPanel*> destroyed;
    quor::Signal<quor::String&> titleChanged;

protected:
    wxSize DoGetBestSize() const override;
    // The view's picture: the panel's own drawing, then its shown child panels at their places.
    virtual void drawView(wxDC& dc);

private:
    void onNotifyDockedWindow(NotifyDockedWindowEvent& event);
    void onContextMenuEvent(wxContextMenuEvent& event);

    int m_priority[2] = {0, 0};
    wxSize m_defaultSize{200, 200};
    quor::String m_title;
    AppProject* m_project = nullptr;
    bool m_showTitleBar = true;
    bool m_showBorder = true;
    bool m_acceptsChannelDrop = false;
};
