// Where a layer's lap or log starts with the user's offsets, and the layer reference maths channels read through.
#pragma once

#include <cstdint>

#include "core/objects/RCPtr.h"
#include "core/value/Uuid.h"

namespace zel {

class LogDataSource;

// Where a layer's lap (or log) starts and the user's time and distance offsets.
struct LayerAlignment {
    int64_t start = 0;
    int64_t timeOffset = 0;
    double distanceOffset = 0;

    friend bool operator==(const LayerAlignment& a, const LayerAlignment& b) = default;
};

// A layer maths channels may refer to: its log's data source, its identifier and its alignment.
struct LayerReference {
    quor::RCPtr<LogDataSource> source;
    quor::Uuid layerId;
    LayerAlignment alignment;
    int32_t plotMode = 0;
};

} // namespace zel
