// The row numbers of the units models: 32-bit signed in the model interface, checked when narrowed from a count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/diag/Exception.h"

namespace quor::units {

// The row of a count or position; throws when it does not fit the model interface's int.
inline int checkedRow(size_t row)
{
    return narrow_cast<int>(uint64_t(row));
}

} // namespace quor::units
