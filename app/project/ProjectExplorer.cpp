#include "app/project/ProjectExplorer.h"

#include <algorithm>

#include <wx/sizer.h>

#include "app/frame/AppMainFrame.h"
#include "app/project/ProjectItem.h"
#include "app/project/ProjectItemLog.h"
#include "app/project/ProjectModel.h"
#include "app/project/ProjectTreeGrid.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/MessageBox.h"
#include "views/layers/Layers.h"

using quor::ModelIndex;
using quor::String;

namespace {

ProjectExplorer* s_explorer = nullptr;

ProjectExplorer::ModelLookup& modelLookup()
{
    static ProjectExplorer::ModelLookup s_lookup;
    return s_lookup;
}

wxWindow* createProjectExplorer(wxWindow* parent)
{
    return ProjectExplorer::instanceFor(parent);
}

} // namespace

ProjectExplorer::ProjectExplorer(wxWindow* parent) : AppPanel(parent, L"ProjectExplorer")
{
    s_explorer = this;
    setTitle(quor::translate(L"Project Explorer"));
    m_toolBar = new quor::gui::wx::AuiToolBar(this);
    m_grid = new ProjectTreeGrid(this);

    using quor::translate;
    setupAction(m_openLog, translate(L"Open Log"), translate(L"Open a log file"), projectThemedIcon(L"open-add"),
                &ProjectExplorer::openLog);
    setupAction(m_closeLogs, translate(L"Close Log(s)"), translate(L"Close the selected log file(s)"),
                projectThemedIcon(L"cross"), &ProjectExplorer::closeLogsOfSelection);
    setupAction(m_notes, translate(L"Display Log Notes"), translate(L"Displays the log notes for editing."),
                projectThemedIcon(L"notes"), &ProjectExplorer::displayLogNotes);
    setupAction(m_mainLayer, translate(L"Set As Main Layer"),
                translate(L"Sets the selected time segment as the primary view."), zel::defaultLayerIcon(),
                &ProjectExplorer::setAsMainLayer);
    setupAction(m_toggleLayer, translate(L"Toggle Layer"),
                translate(L"Toggles the selected time segment as a view layer."), projectThemedIcon(L"layers"),
                &ProjectExplorer::toggleLayer);
    m_openLog.addToToolBar(*m_toolBar);
    m_closeLogs.addToToolBar(*m_toolBar);
    m_toolBar->AddSeparator();
    m_notes.addToToolBar(*m_toolBar);
    m_mainLayer.addToToolBar(*m_toolBar);
    m_toggleLayer.addToToolBar(*m_toolBar);
    m_toolBar->Realize();
    m_toolBar->SetMinSize(wxSize(-1, 24));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(quor::gui::wx::ScaleSizeForDpi(this, wxSize(200, 100)));
    m_grid->selectionChanged.connect(this, [this](const quor::ModelSelection&) { updatePropertiesIfShowing(); });
}

ProjectExplorer::~ProjectExplorer()
{
    if (s_explorer == this)
        s_explorer = nullptr;
    m_modelChanged.disconnect();
    quor::gui::wx::ActionHandler::instance().removeHandler(m_toolBar);
    for (quor::gui::wx::Action* action : {&m_openLog, &m_closeLogs, &m_notes, &m_mainLayer, &m_toggleLayer})
        action->disconnectAll();
}

ProjectExplorer* ProjectExplorer::instance()
{
    return s_explorer;
}

ProjectExplorer* ProjectExplorer::instanceFor(wxWindow* parent)
{
    if (!s_explorer)
        return new ProjectExplorer(parent);
    if (s_explorer->GetParent() != parent) {
        if (wxSizer* sizer = s_explorer->GetContainingSizer())
            sizer->Detach(s_explorer);
        s_explorer->Reparent(parent);
    }
    return s_explorer;
}

void ProjectExplorer::setModelLookup(ModelLookup lookup)
{
    modelLookup() = std::move(lookup);
}

void ProjectExplorer::setupAction(quor::gui::wx::Action& action, const String& label, const String& help,
                                  const quor::gui::wx::Icon& icon, void (ProjectExplorer::*handler)())
{
    action.init(this, label, help, icon);
    action.disconnectAll();
    action.signal().connect(this, [this, handler](bool, quor::gui::wx::ActionEventArgs&) {
        try {
            (this->*handler)();
        } catch (const quor::Exception& error) {
            quor::gui::wx::msgbox::AppMessageBox(error.message(), wxOK | wxICON_ERROR);
        }
    });
}

void ProjectExplorer::setProject(AppProject* project)
{
    if (project && project == this->project())
        return;
    AppPanel::setProject(project);
    const ModelLookup& lookup = modelLookup();
    setProjectModel(project && lookup ? lookup(project) : nullptr);
}

void ProjectExplorer::setProjectModel(ProjectModel* model)
{
    m_modelChanged.disconnect();
    m_grid->setProjectModel(nullptr);
    m_grid->updateLayout();
    m_model = model;
    m_grid->setProjectModel(model);
    if (model) {
        m_modelChanged = model->changed.connect(
            this, [this](const quor::ModelSelection&, quor::Model*) { updatePropertiesIfShowing(); });
        restoreExpanded();
    }
}

void ProjectExplorer::updatePropertiesIfShowing()
{
    ++m_propertiesUpdates;
}

void ProjectExplorer::serialize(quor::Archive& archive)
{
    serializeBase(archive);
}

AbstractProjectItem* ProjectExplorer::selectedItem() const
{
    ProjectModel* model = m_model.get();
    if (!model)
        return nullptr;
    bool focusInTree = false;
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent()) {
        if (window == m_grid) {
            focusInTree = true;
            break;
        }
    }
    if (!focusInTree)
        return nullptr;
    const std::vector<ModelIndex> selected = m_grid->selectedProjectIndexes();
    return selected.empty() ? nullptr : model->itemAt(selected.front());
}

namespace {

void addExplorerLogOnce(std::vector<zel::LogFile*>& logs, zel::LogFile* log)
{
    if (log && std::find(logs.begin(), logs.end(), log) == logs.end())
        logs.push_back(log);
}

} // namespace

std::vector<zel::LogFile*> ProjectExplorer::logFilesOfSelection() const
{
    std::vector<zel::LogFile*> logs;
    ProjectModel* model = m_model.get();
    if (!model)
        return logs;
    for (const ModelIndex& index : m_grid->selectedProjectIndexes())
        if (AbstractProjectItem* item = model->itemAt(index))
            addExplorerLogOnce(logs, item->logFile());
    return logs;
}

std::vector<zel::LogFile*> ProjectExplorer::allLogFiles() const
{
    std::vector<zel::LogFile*> logs;
    if (ProjectModel* model = m_model.get())
        for (const ProjectItemPtr& item : model->rootItem().children())
            addExplorerLogOnce(logs, item->logFile());
    return logs;
}

void ProjectExplorer::closeLogsOfSelection()
{
    if (ProjectModel* model = m_model.get())
        for (zel::LogFile* log : logFilesOfSelection())
            model->closeLogFile(log);
}

void ProjectExplorer::closeOtherLogs()
{
    ProjectModel* model = m_model.get();
    if (!model)
        return;
    const std::vector<zel::LogFile*> kept = logFilesOfSelection();
    for (zel::LogFile* log : allLogFiles())
        if (std::find(kept.begin(), kept.end(), log) == kept.end())
            model->closeLogFile(log);
}

void ProjectExplorer::closeAllLogs()
{
    if (ProjectModel* model = m_model.get())
        for (zel::LogFile* log : allLogFiles())
            model->closeLogFile(log);
}

void ProjectExplorer::closeSelectedItem()
{
    ProjectItemPtr item(selectedItem());
    if (!item)
        return;
    item->close();
    if (ProjectModel* model = m_model.get())
        model->notifyChanged();
}

void ProjectExplorer::zoomToSelectedRange()
{
    ProjectModel* model = m_model.get();
    if (!model)
        return;
    bool any = false;
    zel::TimeRange span;
    for (const ModelIndex& index : m_grid->selectedProjectIndexes()) {
        AbstractProjectItem* item = model->itemAt(index);
        const zel::TimeRange segment = item ? item->timeSegment() : zel::TimeRange{};
        if (segment.start >= segment.end)
            continue;
        if (!any) {
            span = segment;
            any = true;
        } else {
            span.start = std::min(span.start, segment.start);
            span.end = std::max(span.end, segment.end);
        }
    }
    if (any && span.start < span.end && model->host())
        model->host()->setViewTime(span);
}

void ProjectExplorer::restoreExpanded(const ModelIndex& index)
{
    ProjectModel* model = m_model.get();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(index); ++row) {
        const ModelIndex child = model->index(row, 0, index);
        AbstractProjectItem* item = model->itemAt(child);
        if (!item || item->childCount() == 0)
            continue;
        const bool expanded = item->isExpanded();
        m_grid->setSourceExpanded(child, expanded);
        item->setExpanded(expanded); // the grid's notice may have run with the state before
        if (expanded)
            restoreExpanded(child);
    }
}

void ProjectExplorer::addContextMenuItems(quor::gui::wx::MenuPopup& menu, int style, wxContextMenuEvent* event)
{
    using quor::translate;
    const std::vector<ModelIndex> selected = m_grid->selectedProjectIndexes();
    const quor::GuardedPtr<ProjectExplorer> self(this);
    auto call = [self](void (ProjectExplorer::*operation)()) {
        return [self, operation] {
            if (ProjectExplorer* explorer = self.get())
                (explorer->*operation)();
        };
    };
    const int before = int(menu.GetMenuItemCount());
    if (selected.size() == 1) {
        if (AbstractProjectItem* item = selectedItem()) {
            item->addContextMenuItems(menu);
            menu.appendSeparator();
        }
        menu.append(translate(L"Close Log"), call(&ProjectExplorer::closeSelectedItem));
        menu.append(translate(L"Close Other Logs"), call(&ProjectExplorer::closeOtherLogs));
        menu.append(translate(L"Close All Logs"), call(&ProjectExplorer::closeAllLogs));
    } else {
        menu.append(translate(L"Close Selected Logs"), call(&ProjectExplorer::closeLogsOfSelection));
        menu.append(translate(L"Close Other Logs"), call(&ProjectExplorer::closeOtherLogs));
        menu.append(translate(L"Close All Logs"), call(&ProjectExplorer::closeAllLogs));
        ProjectModel* model = m_model.get();
        const bool anySegment = model && std::any_of(selected.begin(), selected.end(), [model](const ModelIndex& i) {
                                    const AbstractProjectItem* item = model->itemAt(i);
                                    return item && item->timeSegment().start < item->timeSegment().end;
                                });
        if (anySegment)
            menu.append(translate(L"Zoom to Selected Range"),
                        translate(L"Set views to show the time range of this range of laps."),
                        projectThemedIcon(L"zoom"), call(&ProjectExplorer::zoomToSelectedRange));
    }
    if (int(menu.GetMenuItemCount()) > before)
        menu.appendSeparator();
    AppPanel::addContextMenuItems(menu, style, event);
}

void ProjectExplorer::openLog()
{
    if (auto* frame = dynamic_cast<AppMainFrame*>(wxGetTopLevelParent(this)))
        frame->openLogFile();
    else
        projectFeatureNotAvailable(quor::translate(L"Opening a log here"));
}

void ProjectExplorer::displayLogNotes()
{
    if (ProjectItemPtr item{selectedItem()})
        item->showNotes();
    else if (auto* frame = dynamic_cast<AppMainFrame*>(wxGetTopLevelParent(this)))
        frame->displayNotes();
}

void ProjectExplorer::setAsMainLayer()
{
    ProjectItemPtr item(selectedItem());
    if (!item)
        return;
    item->setAsMainLayer();
    if (ProjectModel* model = m_model.get())
        model->notifyChanged();
}

void ProjectExplorer::toggleLayer()
{
    ProjectItemPtr item(selectedItem());
    if (!item)
        return;
    item->toggleLayer();
    if (ProjectModel* model = m_model.get())
        model->notifyChanged();
}

void registerProjectExplorer()
{
    quor::ArchiveClassRegistry::instance().registerClass(typeid(ProjectExplorer), L"ProjectExplorer",
                                                         &createProjectExplorer);
    AppMainFrame::setToolPanelFactory(ToolPanelKind::ProjectExplorer, [](wxWindow* parent) -> AppPanel* {
        return ProjectExplorer::instanceFor(parent);
    });
}

ProjectExplorer* displayProjectExplorer(AppMainFrame& frame)
{
    registerProjectExplorer();
    return dynamic_cast<ProjectExplorer*>(frame.displayToolPanel(ToolPanelKind::ProjectExplorer));
}
