// The tree grid of the project explorer: the project model's rows (logs, then their laps) with the row icons, a
// sort that keeps logs and laps in their order, Enter and double clicks handed to the rows, and expand states kept
// on the items.
#pragma once

#include "app/project/ProjectTreeSortPolicy.h"
#include "core/models/ModelProxySort.h"
#include "core/models/ModelProxySubTree.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "gui/grid/AbstractTreeGrid.h"

class AbstractProjectItem;
class ProjectExplorer;
class ProjectModel;

namespace quor::gui::wx {
class GridKbdFindController;
}

class ProjectTreeGrid : public quor::gui::wx::AbstractTreeGrid {
public:
    explicit ProjectTreeGrid(ProjectExplorer* explorer);
    ~ProjectTreeGrid() override;

    // Shows the model (null: nothing); a newly opened log's row is expanded at once.
    void setProjectModel(ProjectModel* model);
    ProjectModel* projectModel() const { return m_model.get(); }
    // The project item of an index of the grid's top model; null when there is none.
    AbstractProjectItem* itemAt(const quor::ModelIndex& topIndex) const;
    // The project-model index of an index of the grid's top model.
    quor::ModelIndex projectIndex(const quor::ModelIndex& topIndex) const;
    // The selected rows as project-model indexes, in selection order.
    std::vector<quor::ModelIndex> selectedProjectIndexes();
    // Selects the rows of the project-model indexes.
    void selectProjectIndexes(const std::vector<quor::ModelIndex>& indexes);
    void activateIndex(const quor::ModelIndex& topIndex);
    // The row's icon for the grid: the expanded icon of an expanded row, else its icon; an empty bitmap without.
    wxBitmap rowIcon(const quor::ModelIndex& topIndex);

    void onKeyDown(wxKeyEvent& event) override;
    void onCellDoubleClick(quor::gui::wx::GridCellEvent& event) override;

private:
    // Top-level rows of the project model that appear are expanded at once.
    void onProjectRowsInserted(const quor::ModelIndex& parent, int first, int last);
    void onExpandChanged(const quor::ModelIndex& topIndex, bool expanded);

    ProjectExplorer* m_explorer;
    quor::GuardedPtr<ProjectModel> m_model;
    quor::FlatTreeModelSortPolicy m_policy{2};
    quor::ModelProxySort m_sort;
    quor::ModelProxySubTree m_subTree;
    std::unique_ptr<quor::gui::wx::GridKbdFindController> m_find;
    quor::SignalConnection m_inserted;
    quor::SignalConnection m_removed;
};
