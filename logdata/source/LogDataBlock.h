// A pooled range request of a log file.
#pragma once

#include <cstdint>

#include "logdata/source/LogDataFuture.h"

namespace zel {

// A pooled range request of a log file: the input range and base time, the converted range and the future the
// requester holds. Reused after it returns to the pool.
struct LogDataBlock {
    enum class State { Free, Pending, Running, Completed, Delivering, Delivered };

    LogDataFuture future;
    LogDataRange input;
    int64_t baseTime = 0;
    LogDataRange result;
    State state = State::Free;
    // Set when the last holder lets go while the completion runs; the dispatch pools the block afterwards.
    bool returnAfterDelivery = false;
};

} // namespace zel
