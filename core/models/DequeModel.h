// A list model over a double-ended queue of items, with its columns described by a traits class.
#pragma once

#include "core/models/RandomAccessModel.h"

#include <deque>

namespace quor {

// The usual list model of the system. Besides the list operations it can make an editor for the row just past the
// end when a prototype is set: the traits then create the editor of a new item.
template <class T, class X> class DequeModel : public detail::SortableListModel<T, std::deque<T>, X> {
public:
    using detail::SortableListModel<T, std::deque<T>, X>::SortableListModel;

protected:
    wxWindow* createEditorPastEnd(FieldTraitsEditorParams& params) override
    {
        if (!this->prototype() || params.index.row() != this->count())
            return nullptr;
        params.newItem = true;
        return this->m_traits.createEditor(nullptr, params);
    }
};

} // namespace quor
