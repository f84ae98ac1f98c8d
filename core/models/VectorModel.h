// A list model over a vector of items, with its columns described by a traits class.
#pragma once

#include "core/models/RandomAccessModel.h"

#include <vector>

namespace quor {

// The list model for items that are read far more often than inserted at the front.
template <class T, class X> class VectorModel : public detail::SortableListModel<T, std::vector<T>, X> {
public:
    using detail::SortableListModel<T, std::vector<T>, X>::SortableListModel;
};

} // namespace quor
