// The header control bound to a model: one item per model column with the column's name as caption and its header
// tool tip, a three-state sort indicator turned by clicks, and signals for sort, width, click and right-click.
#pragma once

#include "core/models/ModelSortPolicy.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "gui/grid/HeaderCtrl.h"

#include <map>

namespace quor {
class Model;
}

namespace quor::gui::wx {

class HeaderView : public QuorWxHeaderCtrl, public GuardedObject {
public:
    // A child of parent (normally the grid it heads). In the dark theme it takes the window colours.
    explicit HeaderView(wxWindow* parent);
    ~HeaderView() override;

    // Follows the model's columns until another model is set; null (or a model that is gone) deletes every item.
    void setModel(Model* model);
    Model* model() const { return m_model.get(); }

    // Re-reads the captions from the model (existing items take the names of their columns, new columns get
    // left-aligned items at the end; items past the model's column count stay), then redraws.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // From now on clicks turn the sort indicator.
    void setSortable() { m_sortable = true; }
    bool isSortable() const { return m_sortable; }
    // From now on the last column fills the width left by the others (on resizes and divider drags).
    void setStretchLastColumn() { m_stretchLastColumn = true; }
    bool stretchesLastColumn() const { return m_stretchLastColumn; }
    // When not negative, clicks turn the sort only on this column.
    void setSortableColumn(int column) { m_sortableColumn = column; }
    int sortableColumn() const { return m_sortableColumn; }

    // The direction of a column's first click (ascending when none is stored).
    void setColumnFirstSort(int column, ModelSortMode mode);
    QuorWxHeaderSort columnFirstSort(int column) const;

    // Shows the indicator on the column alone and emits sortChanged and sortModeChanged, unless the column shows
    // it already.
    void setSortIndicator(int column, QuorWxHeaderSort sort);
    void setSortIndicator(int column, ModelSortMode mode);

    // Sets the width when it differs and emits widthChanged; a call made from inside a slot of that emission is
    // ignored.
    void setColumnWidth(int column, int width);

    // The column under the point (item widths from the left with the scroll offset, the full client height), -1.
    int hitTest(const wxPoint& point) const;

    // The last column takes the client width less the other columns' (at least 1 pixel); widthChanged follows.
    void fitLastColumn();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // (column, width)
    Signal<int, int> widthChanged;
    Signal<int> clicked;
    // The column, -1 past the last one.
    Signal<int> rightClicked;
    Signal<int, QuorWxHeaderSort> sortChanged;
    Signal<int, ModelSortMode> sortModeChanged;

    // The indicator a click sets, given the one shown and the column's first sort.
    static QuorWxHeaderSort nextSort(QuorWxHeaderSort current, QuorWxHeaderSort first);

private:
    void disconnectModel();
    void refreshFromModel();
    void applySort(int column, QuorWxHeaderSort sort);

    void onSize(wxSizeEvent& event);
    void onBeginTrack(QuorWxHeaderEvent& event);
    void onTrack(QuorWxHeaderEvent& event);
    void onEndTrack(QuorWxHeaderEvent& event);
    void onItemClick(QuorWxHeaderEvent& event);
    void onItemRightClick(QuorWxHeaderEvent& event);
    void onMotion(wxMouseEvent& event);

    GuardedPtr<Model> m_model;
    SignalConnection m_changedConnection;
    SignalConnection m_columnsInsertedConnection;
    SignalConnection m_columnsRemovedConnection;
    bool m_stretchLastColumn = false;
    bool m_sortable = false;
    int m_sortableColumn = -1;
    std::map<int, QuorWxHeaderSort> m_firstSort;
    bool m_settingWidth = false;
};

} // namespace quor::gui::wx
