// The sort direction of a sorting proxy and the interface through which a model can sort the proxy's row map
// itself instead of the proxy's built-in stable sort.
#pragma once

#include "core/text/String.h"

#include <cstdint>

namespace quor {

class Model;
class ModelRowMap;

// How a sorting proxy orders the rows of its source. The names are those stored in saved sort states.
enum class ModelSortMode : std::int32_t {
    None = 0,       // unsorted: the proxy passes its source through
    Ascending = 1,  // smallest first
    Descending = 2, // largest first
};

// "None", "Ascending" or "Descending"; the empty text for a value without a name.
String sortModeName(ModelSortMode mode);
// The mode whose name equals text exactly; None for any other text.
ModelSortMode sortModeFromName(const String& text);

// Replaces the built-in sort of a sorting proxy. The proxy does not own its policy. A policy need not be stable:
// when it orders rows that compare equal differently from before, the proxy announces a reset rather than the
// inserted rows alone.
class ModelSortPolicy {
public:
    virtual ~ModelSortPolicy() = default;
    // Must leave rows holding a permutation of its entries (source rows of source) in the wanted order for the
    // cells of column; Ascending and Descending sort, any other mode leaves rows unchanged.
    virtual void sort(Model* source, ModelRowMap& rows, int column, ModelSortMode mode) = 0;
};

} // namespace quor
