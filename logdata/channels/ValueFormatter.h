// Turns a channel's values into display texts; internal channels carry one (times and laps).
#pragma once

#include "core/objects/RCObject.h"
#include "core/text/String.h"

namespace zel {

// A shared formatter of values, held by channel descriptions through quor::RCPtr.
class ValueFormatter : public quor::RCObject {
public:
    virtual quor::String format(double value) const = 0;
};

} // namespace zel
