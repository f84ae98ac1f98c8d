#include "app/project/ProjectTreeGrid.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/event.h>

#include "app/project/ProjectExplorer.h"
#include "app/project/ProjectItem.h"
#include "app/project/ProjectModel.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridKbdFindController.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/MessageBox.h"

using quor::ModelIndex;

namespace {

void projectRowIcon(void* object, quor::gui::wx::GridCellContext& context, wxBitmap& out)
{
    auto* grid = static_cast<ProjectTreeGrid*>(object);
    out = context.column == 0 ? grid->rowIcon(grid->index(int(context.row), 0)) : wxBitmap();
}

// Runs a handler of a toolkit callback: errors are logged and shown, never passed to the toolkit.
template <class F> void runTreeHandler(F&& f)
{
    try {
        f();
    } catch (const quor::Exception& error) {
        quor::gui::wx::msgbox::AppMessageBox(error.message(), wxOK | wxICON_ERROR);
    } catch (const std::exception& error) {
        quor::gui::wx::msgbox::AppMessageBox(quor::String(error.what()), wxOK | wxICON_ERROR);
    }
}

} // namespace

ProjectTreeGrid::ProjectTreeGrid(ProjectExplorer* explorer)
    : AbstractTreeGrid(explorer, 0), m_explorer(explorer),
      m_find(std::make_unique<quor::gui::wx::GridKbdFindController>())
{
    m_sort.setSortPolicy(&m_policy);
    setTopProxy(&m_sort);
    setSelectionMode(4);
    m_find->attach(this);
    const int scale = int(quor::gui::wx::DpiScalePercent(this));
    const int height = quor::gui::wx::ScaleForDpi(this, 2) + 16 * scale / 100;
    quor::RCPtr<quor::gui::wx::IGridCellRenderer> renderer(new quor::gui::wx::BitmapGridCellRenderer(
        quor::gui::wx::BitmapGridCellRenderer::BitmapProvider{this, &projectRowIcon}, 16 * scale / 100));
    setDefaultRenderer(renderer);
    setRowHeight(height);
    expandedChanged.connect(this, &ProjectTreeGrid::onExpandChanged);
    createHeaderView();
}

ProjectTreeGrid::~ProjectTreeGrid()
{
    m_inserted.disconnect();
    m_removed.disconnect();
    setModel(nullptr);
}

void ProjectTreeGrid::setProjectModel(ProjectModel* model)
{
    ProjectModel* old = m_model.get();
    setModel(nullptr);
    m_subTree.setSourceModel(nullptr);
    if (old && old != model) {
        m_inserted.disconnect();
        m_removed.disconnect();
    }
    m_model = model;
    m_subTree.setSourceModel(model);
    if (model && model != old) {
        m_inserted = model->rowsInserted.connect(this, &ProjectTreeGrid::onProjectRowsInserted);
        m_removed = model->rowsRemoved.connect([this](const ModelIndex&, int, int) { updateLayout(); });
    }
    setModel(model ? &m_subTree : nullptr);
}

void ProjectTreeGrid::onProjectRowsInserted(const ModelIndex& parent, int first, int last)
{
    ProjectModel* model = m_model.get();
    if (!model || parent.isValid())
        return;
    const std::vector<ModelIndex> kept = selectedProjectIndexes();
    for (int row = first; row <= last; ++row)
        setSourceExpanded(model->index(row, 0, {}), true);
    selectProjectIndexes(kept);
}

ModelIndex ProjectTreeGrid::projectIndex(const ModelIndex& topIndex) const
{
    quor::Model* top = model();
    ProjectModel* project = m_model.get();
    if (!top || !project || !topIndex.isValid())
        return {};
    return top->mapToModel(topIndex, project);
}

AbstractProjectItem* ProjectTreeGrid::itemAt(const ModelIndex& topIndex) const
{
    ProjectModel* project = m_model.get();
    return project ? project->itemAt(projectIndex(topIndex)) : nullptr;
}

std::vector<ModelIndex> ProjectTreeGrid::selectedProjectIndexes()
{
    std::vector<ModelIndex> indexes;
    ProjectModel* project = m_model.get();
    if (!project)
        return indexes;
    const quor::ModelSelection selection = selectionIn(project);
    for (int i = 0; i < selection.count(); ++i) {
        ModelIndex index = selection.at(i);
        index.replaceColumn(0);
        if (std::find(indexes.begin(), indexes.end(), index) == indexes.end())
            indexes.push_back(index);
    }
    return indexes;
}

void ProjectTreeGrid::selectProjectIndexes(const std::vector<ModelIndex>& indexes)
{
    ProjectModel* project = m_model.get();
    if (!project)
        return;
    quor::ModelSelection selection;
    for (const ModelIndex& index : indexes)
        selection.append(index);
    setSelectionFrom(selection, project);
}

void ProjectTreeGrid::activateIndex(const ModelIndex& topIndex)
{
    ProjectItemPtr item(itemAt(topIndex));
    if (item)
        item->activate();
}

wxBitmap ProjectTreeGrid::rowIcon(const ModelIndex& topIndex)
{
    AbstractProjectItem* item = m_model ? itemAt(topIndex) : nullptr;
    if (!item)
        return wxBitmap();
    const quor::gui::wx::Icon icon =
        isExpanded(topIndex) ? item->columnExpandedIcon(0, this) : item->columnIcon(0, this);
    return icon.isEmpty() ? wxBitmap() : icon.bitmap(this);
}

void ProjectTreeGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        AbstractTreeGrid::onKeyDown(event);
        return;
    }
    runTreeHandler([&] {
        const std::vector<ModelIndex> selected = selectedProjectIndexes();
        ProjectModel* project = m_model.get();
        if (selected.empty() || !project)
            return;
        ProjectItemPtr item(project->itemAt(selected.front()));
        if (item) {
            item->activate();
            project->notifyChanged();
        }
    });
}

void ProjectTreeGrid::onCellDoubleClick(quor::gui::wx::GridCellEvent& event)
{
    const quor::GuardedPtr<ProjectTreeGrid> self(this);
    quor::GuardedPtr<ProjectModel> project = m_model;
    ProjectItemPtr item(itemAt(index(event.row, 0)));
    // Rows with children (the logs) only open or close.
    AbstractTreeGrid::onCellDoubleClick(event);
    if (!self || !project || !item || item->childCount() > 0)
        return;
    runTreeHandler([&] {
        item->onDoubleClick();
        if (project)
            project->notifyChanged();
    });
}

void ProjectTreeGrid::onExpandChanged(const ModelIndex& topIndex, bool expanded)
{
    if (AbstractProjectItem* item = itemAt(topIndex))
        item->setExpanded(expanded);
}
