// How the cursor snaps: on or off, the snapping mode and its divisor. The project holds one record, which the snap
// dialog and the "Snap" command edit in place.
#pragma once

#include <cstdint>

namespace zel {

using SnapMode = int32_t;

struct SnapSettings {
    bool enabled = true;
    SnapMode mode = 1;
    uint32_t divisor = 1;

    friend bool operator==(const SnapSettings& a, const SnapSettings& b) = default;
};

} // namespace zel
