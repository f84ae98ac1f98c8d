// Palettes in tests: a fresh palette and the colour paths of its cells.
#pragma once

#include "core/objects/RCPtr.h"
#include "units/palette/Palette.h"

#include <cstdint>
#include <vector>

namespace quor::test {

inline RCPtr<zel::Palette> makePalette()
{
    return RCPtr<zel::Palette>(new zel::Palette());
}

// The colour path of every cell, channel by channel and layer by layer within a channel.
inline std::vector<String> cellPaths(zel::Palette& palette)
{
    std::vector<String> paths;
    for (uint64_t c = 0; c < palette.channelCount(); ++c) {
        for (uint64_t l = 0; l < palette.layerCount(); ++l) {
            String text;
            palette.colour(c, l).path(text);
            paths.push_back(text);
        }
    }
    return paths;
}

} // namespace quor::test
