// The row predicate of a row-hiding proxy and the removal of the rows it hides.
#pragma once

#include <deque>
#include <functional>

namespace quor {

class Model;

// Called with the source model and a source row; true hides the row.
using ModelRowFilter = std::function<bool(Model* source, int sourceRow)>;

// Removes from rows every source row that filter hides; the others keep their order. Answers whether any row was
// removed. An empty filter raises std::bad_function_call.
bool removeHiddenRows(std::deque<int>& rows, Model* source, const ModelRowFilter& filter);

} // namespace quor
