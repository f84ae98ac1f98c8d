#include "core/models/ModelRowFilter.h"

#include <algorithm>

namespace quor {

bool removeHiddenRows(std::deque<int>& rows, Model* source, const ModelRowFilter& filter)
{
    if (!filter)
        throw std::bad_function_call();
    const auto kept = std::remove_if(rows.begin(), rows.end(), [&](int row) { return filter(source, row); });
    if (kept == rows.end())
        return false;
    rows.erase(kept, rows.end());
    return true;
}

} // namespace quor
