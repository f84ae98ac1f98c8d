// The docked project explorer: a toolbar over the project tree, from which the user opens and closes logs, makes
// laps the main layer or other layers, and zooms the views to laps. At most one exists; the workspace stores it
// under "ProjectExplorer".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/models/ModelIndex.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "dock/AppPanel.h"
#include "gui/wx/Action.h"

class AbstractProjectItem;
class AppMainFrame;
class ProjectModel;
class ProjectTreeGrid;

namespace zel {
class LogFile;
}

namespace quor::gui::wx {
class AuiToolBar;
}

class ProjectExplorer : public AppPanel {
public:
    explicit ProjectExplorer(wxWindow* parent);
    ~ProjectExplorer() override;

    // The one explorer while it lives, or null.
    static ProjectExplorer* instance();
    // The one explorer under the parent: made when there is none, else moved there when it sits elsewhere.
    static ProjectExplorer* instanceFor(wxWindow* parent);

    // Binds the panel and shows the project's tree (found through the model lookup).
    void setProject(AppProject* project) override;
    // Shows the model's tree; null shows nothing.
    void setProjectModel(ProjectModel* model);
    ProjectModel* projectModel() const { return m_model.get(); }
    ProjectTreeGrid* treeGrid() const { return m_grid; }
    quor::gui::wx::AuiToolBar* toolBar() const { return m_toolBar; }

    // How the explorer finds the tree model of a project; the main window installs the project's own model.
    using ModelLookup = std::function<ProjectModel*(AppProject*)>;
    static void setModelLookup(ModelLookup lookup);

    // Only the panel's common part: the expanded state of the logs travels with the project.
    void serialize(quor::Archive& archive) override;
    void addContextMenuItems(quor::gui::wx::MenuPopup& menu, int style, wxContextMenuEvent* event) override;

    // The item of the first selected row while the keyboard focus is in the tree; null otherwise.
    AbstractProjectItem* selectedItem() const;
    // The log files of the selected rows (each once) and of all log rows.
    std::vector<zel::LogFile*> logFilesOfSelection() const;
    std::vector<zel::LogFile*> allLogFiles() const;
    void closeLogsOfSelection();
    void closeOtherLogs();
    void closeAllLogs();
    void closeSelectedItem();
    // Sets the views to the span of the selected laps.
    void zoomToSelectedRange();
    // Asked whenever the tree or its selection changes: the properties panel shows the explorer's properties anew.
    // The properties panel comes later, so nothing shows them yet and the request only counts.
    void updatePropertiesIfShowing();
    int propertiesUpdateRequests() const { return m_propertiesUpdates; }
    // Expands or collapses the rows below the index (invalid: the top level) as their items say.
    void restoreExpanded(const quor::ModelIndex& index = quor::ModelIndex());

    // The toolbar's actions.
    void openLog();
    void displayLogNotes();
    void setAsMainLayer();
    void toggleLayer();

    quor::gui::wx::Action& openLogAction() { return m_openLog; }
    quor::gui::wx::Action& closeLogsAction() { return m_closeLogs; }
    quor::gui::wx::Action& notesAction() { return m_notes; }
    quor::gui::wx::Action& mainLayerAction() { return m_mainLayer; }
    quor::gui::wx::Action& toggleLayerAction() { return m_toggleLayer; }

private:
    void setupAction(quor::gui::wx::Action& action, const quor::String& label, const quor::String& help,
                     const quor::gui::wx::Icon& icon, void (ProjectExplorer::*handler)());

    quor::GuardedPtr<ProjectModel> m_model;
    quor::gui::wx::AuiToolBar* m_toolBar = nullptr;
    ProjectTreeGrid* m_grid = nullptr;
    quor::SignalConnection m_modelChanged;
    int m_propertiesUpdates = 0;
    quor::gui::wx::Action m_openLog;
    quor::gui::wx::Action m_closeLogs;
    quor::gui::wx::Action m_notes;
    quor::gui::wx::Action m_mainLayer;
    quor::gui::wx::Action m_toggleLayer;
};

// Registers the explorer under "ProjectExplorer" in the workspace's class registry and as the main window's
// project explorer tool panel. Repeated calls do no harm.
void registerProjectExplorer();
// Shows the docked explorer of the main window, creating and docking it on first use; null when the window cannot.
ProjectExplorer* displayProjectExplorer(AppMainFrame& frame);
