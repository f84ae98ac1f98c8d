// The page of one tab of the document area: a placed layout on which the user arranges views in docked windows,
// with the workspace colour behind them, a hint on an empty page, placement of new views in free space, the
// clipboard, and a record that can stay unread until the tab is first shown. The add-view entry points that put
// new views on the current page are its static operations.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/RCPtr.h"
#include "dock/MainDockPanelPlaced.h"
#include "dock/MainDocumentPanelPage.h"

#include <vector>

struct AddViewKind;
class AppPanel;
class AppProject;
class DockedWindow;
class wxDC;
class wxNavigationKeyEvent;
class wxPaintEvent;

namespace quor {
class ArchiveMemento;
namespace gui::wx {
class SettingsChangedEvent;
}
} // namespace quor

class WorkPage : public MainDockPanelPlaced, public DocumentTabPage {
public:
    explicit WorkPage(wxWindow* parent);
    ~WorkPage() override;

    // Moves the window to the first free area of the page (its size stays), or to (20, 20) when none holds it.
    void placeWindow(DockComponent* window);

    // MainDockPanelPlaced
    // One of several windows dropped together goes to a free area; the insertion point is not used.
    void placeNewWindow(DockComponent* component, const wxPoint& insertionPoint) override;
    void copySelection() override;
    void paste() override;
    // "&Copy", "&Clear Selection", a separator and "&Close Selected Windows", with icons.
    void showContextMenu() override;
    // Whether the clipboard holds text whose first element is "components".
    virtual bool canPaste();
    // The items of the context menu of the selection.
    void appendSelectionMenuItems(quor::gui::wx::MenuPopup& menu);

    // wxWindow: a page shown for the first time reads its kept record.
    bool Show(bool show = true) override;

    // DockComponent: a page whose record is still unread writes that record back unchanged.
    void serialize(quor::Archive& archive) override;
    // Also repaints the canvas when the page became empty or stopped being empty, for the hint.
    void layout() override;

    // DocumentTabPage
    void readDeferred(quor::Archive& archive) override;
    void finishLoading() override;
    bool loadDeferred(quor::String& error) override;
    bool isDeferred() const override { return bool(m_deferredRecord); }
    void windowTitles(std::vector<quor::String>& titles) override;
    // loadDeferred without the reason of a failure.
    void loadDeferred();

    // The hint of an empty page, by whether the project holds log files.
    static quor::String hintText(bool projectHasLogFiles);
    // The hint's colour on the background: the black or white that contrasts with it, 70 % of the way back
    // towards the background.
    static wxColour hintColour(const wxColour& background);
    // Paints the canvas: the background, and on a page without windows the hint with its icon, centred in the
    // client size.
    void drawCanvas(wxDC& dc, const wxSize& clientSize);
    // Sets the page's and the canvas's background to the workspace colour of the current theme.
    void applyBackgroundColour();

    // ---- add-view entry points ----
    // The main window's current work page; without one, "No tabs have been created" is shown (or kept while
    // message boxes are quiet) and the answer is null.
    static WorkPage* currentOrWarn();
    // The view of the kind under the page, bound to the project and wrapped in a new docked window with the kind's
    // title and icon (a channel gauge given a channel is titled by the channel). view (may be null) receives the
    // view. The page is frozen meanwhile; an exception reaches the caller.
    static DockedWindow* createViewWindow(const AddViewKind& kind, AppProject* project, WorkPage* page,
                                          const quor::String& channel, AppPanel** view);
    // Drops the window onto the page as a drop on its right side does; without a page the window is destroyed and
    // the answer is null.
    static DockedWindow* dockNewWindow(WorkPage* page, DockedWindow* window);
    // The entry point of one view kind: the new view on the current page, placed in free space, with the kind's
    // finishing steps (a default channel for channel gauges, the configuration for kinds that ask for it); null
    // when there is no current page or nothing was created.
    static AppPanel* addView(const AddViewKind& kind, AppProject* project, const quor::String& channel = {});
    // A user view recorded as the text of a "view" element holding one "component" record: docked on the page at
    // its recorded rectangle. Null when the text has no "view" element or its component does not read; text that
    // is not XML raises the archive's exception.
    static DockedWindow* addUserView(AppProject* project, WorkPage* page, const quor::String& xml);

    const quor::gui::wx::Icon& infoIcon() const { return m_infoIcon; }

protected:
    // A window change (Ctrl+Tab) is consumed: the main window switches views; any other navigation goes on.
    void onNavigationKey(wxNavigationKeyEvent& event);

private:
    void onCanvasPaint(wxPaintEvent& event);
    void onSettingsChanged(quor::gui::wx::SettingsChangedEvent& event);
    void readWindowTitles(quor::Archive& archive);
    bool projectHasLogFiles() const;
    bool holdsNoWindow() const;

    quor::RCPtr<quor::ArchiveMemento> m_deferredRecord;
    bool m_titlesRead = false;
    std::vector<quor::String> m_windowTitleCache;
    // Why reading the kept record failed; the record then stays, and is not read a second time.
    quor::String m_loadError;
    quor::gui::wx::Icon m_infoIcon;
    // Whether the canvas was last asked to paint the hint.
    bool m_hintShown = true;
};
