// The lane and trace settings of a whole log view as one tree: one node per lane, in display order, with the lane's
// settings and the settings of each of its traces. Configuration panels edit a copy and apply it to the view whole.
#pragma once

#include <vector>

#include "views/traces/LogTrace.h"

namespace zel {

struct LaneTreeNode {
    // The lane's settings (node kind 1). Its owner lane is the lane the node was read from: applying the tree
    // reuses that lane while it lives; a null or dead owner gives a new lane.
    LogTraceInfoConfig lane;
    // One record per trace, in display order.
    std::vector<LogTraceInfoConfig> traces;
};

using LaneTree = std::vector<LaneTreeNode>;

} // namespace zel
