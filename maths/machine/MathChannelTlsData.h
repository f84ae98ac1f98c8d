// Each thread's working data for evaluating maths programs (stack blocks and variables), kept in one process-wide
// map from thread id under a re-entrant lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "maths/machine/MathMachine.h"

namespace zel {

// The working data of one thread. Evaluations nest on one thread (a maths input that is itself computed), so each
// nesting level has its own segment; a segment never moves while it is in use.
struct MathThreadData {
    struct Segment {
        std::vector<MathValueBlock> stack;
        // One block per variable and scope; assigned[i] tells whether variables[i] holds a value.
        std::vector<MathValueBlock> variables;
        std::vector<uint8_t> assigned;
    };

    std::vector<std::unique_ptr<Segment>> segments;
    size_t depth = 0;
};

// The process-wide map of thread data.
class MathChannelTlsData {
public:
    // The one map, made on first use.
    static MathChannelTlsData& instance();

    // The calling thread's data, made when it has none. It stays valid until that thread calls releaseThread.
    MathThreadData& current();
    // Frees the calling thread's data; nothing happens for a thread that has none. Other threads' data stays.
    static void releaseThread() noexcept;

    // Whether a thread has data.
    bool hasThread(std::thread::id id) const;
    size_t threadCount() const;

private:
    MathChannelTlsData() = default;

    mutable quor::CriticalSection m_lock;
    std::unordered_map<std::thread::id, std::unique_ptr<MathThreadData>> m_threads;
};

} // namespace zel
